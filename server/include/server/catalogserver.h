#pragma once

#include <server/accesslog.h>
#include <server/catalogworker.h>
#include <server/cdfolder.h>
#include <server/reply.h>
#include <server/route.h>
#include <server/serveroptions.h>
#include <server/shellpage.h>
#include <server/treeindex.h>
#include <server/workerpool.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct MHD_Daemon;
struct MHD_Connection;

namespace qelm::server {

struct Exchange;

// The catalogue of a CD folder over HTTP. GNU libmicrohttpd reads the
// requests and sends the answers on its own threads (a pool, each thread on
// epoll), with a limit of connections per client address and a timeout for
// idle connections. Each thread that makes pages has its own read-only
// catalogue connection. A light page (a price table, a level of the materials
// table: a few indexed reads) is made at once by the thread that read the
// request; anything heavier is handed to a pool of page threads of ours while
// its request is suspended, so a slow search never holds up the threads that
// send answers, and searches never take every page thread.
// Nothing is kept between requests, and nothing is ever written.
class CatalogServer final {
public:
    // Opens the catalogue and builds the tree; throws std::runtime_error (or the
    // engine's dao::DaoError) with a message for the user.
    explicit CatalogServer(const ServerOptions& options);
    ~CatalogServer();
    CatalogServer(const CatalogServer&) = delete;
    CatalogServer& operator=(const CatalogServer&) = delete;

    // Starts listening; throws std::runtime_error when the address cannot be used.
    void start();
    // The port listened on (the one picked when port 0 was asked for).
    std::uint16_t port() const { return m_port; }
    // Stops taking connections, lets the requests in progress finish (for at
    // most drainSeconds), then ends every connection and thread.
    void stop(int drainSeconds = 10);

    // The callbacks of the HTTP library.
    void* beginRequest(const char* uri, MHD_Connection* connection);
    int answer(Exchange& exchange, MHD_Connection* connection, const char* method, const char* version,
               std::size_t* uploadSize);
    void endRequest(Exchange* exchange);

private:
    RequestHeaders requestHeaders(MHD_Connection* connection) const;
    // Answers at once; false when the request went to the page threads.
    bool decide(Exchange& exchange, MHD_Connection* connection, Reply& reply);
    // Makes the answer at once (true, in reply) when it is light, or has a page thread make it.
    bool make(Exchange& exchange, MHD_Connection* connection, Effort effort,
              std::function<Reply(CatalogWorker*)> produce, Reply& reply);
    // This thread's own catalogue connection; null when the catalogue cannot be opened.
    CatalogWorker* ownWorker();
    // Suspends the request and has a page thread make its answer (with that thread's catalogue).
    void generate(Exchange& exchange, MHD_Connection* connection, Lane lane,
                  std::function<Reply(CatalogWorker*)> produce);
    int send(Exchange& exchange, MHD_Connection* connection, Reply& reply);

    ServerOptions m_options;
    CdFolder m_cd;
    std::filesystem::path m_catalogFile;
    std::unique_ptr<TreeIndex> m_tree;
    std::unique_ptr<ShellPage> m_shell;
    std::string m_shellPage; // "/" with nothing open, built once
    std::string m_shellPageGzip;
    AccessLog m_log;
    std::unique_ptr<WorkerPool<CatalogWorker>> m_workers;
    MHD_Daemon* m_daemon = nullptr;
    std::uint16_t m_port = 0;
    std::atomic<int> m_inProgress{0};
};

// A page of the catalogue from a worker's answer: the page, a redirect to the
// document, or the error page when the catalogue failed.
Reply catalogReply(CatalogAnswer answer, const RequestHeaders& request);

} // namespace qelm::server
