#pragma once

#include <server/accesslog.h>
#include <server/catalogworker.h>
#include <server/cdfolder.h>
#include <server/connectionguard.h>
#include <server/contentpolicy.h>
#include <server/linequeue.h>
#include <server/pagestore.h>
#include <server/reply.h>
#include <server/route.h>
#include <server/serveroptions.h>
#include <server/shellpage.h>
#include <server/treeindex.h>
#include <server/workerpool.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

struct MHD_Daemon;
struct MHD_Connection;

namespace qelm::server {

struct Exchange;
struct PendingPage;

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
    // most drainSeconds less a margin), answers the pages still waiting with
    // 503, then ends every connection and thread. False when a page thread was
    // still busy at drainSeconds: the program must then end without waiting
    // for it (the server must not be destroyed).
    bool stop(int drainSeconds = 10);

    // A message for standard error, through the queue shared with `--log -`.
    void say(const std::string& text);

    // The callbacks of the HTTP library.
    void* beginRequest(const char* uri, MHD_Connection* connection);
    int answer(Exchange& exchange, MHD_Connection* connection, const char* method, const char* version,
               std::size_t* uploadSize);
    void endRequest(MHD_Connection* connection, Exchange* exchange);
    void connectionEvent(MHD_Connection* connection, bool opened);

private:
    RequestHeaders requestHeaders(MHD_Connection* connection) const;
    // The page of a worker's answer; a failure is told on standard error.
    Reply fromCatalog(CatalogAnswer answer, const RequestHeaders& request);
    // Answers at once; false when the request went to the page threads.
    bool decide(Exchange& exchange, MHD_Connection* connection, Reply& reply);
    // Makes the answer at once (true, in reply) when it is light, or has a page thread make it.
    bool make(Exchange& exchange, MHD_Connection* connection, Effort effort,
              std::function<Reply(CatalogWorker*)> produce, Reply& reply);
    // This thread's own catalogue connection; null when the catalogue cannot be opened.
    CatalogWorker* ownWorker();
    // Suspends the request and has a page thread make its answer (with that thread's catalogue);
    // false. True, with the answer in reply, when the server is stopping.
    bool generate(Exchange& exchange, MHD_Connection* connection, Lane lane,
                  std::function<Reply(CatalogWorker*)> produce, Reply& reply);
    // Hands the page thread's answer to the request and resumes it, once.
    void finish(const std::shared_ptr<PendingPage>& pending, Reply reply);
    int send(Exchange& exchange, MHD_Connection* connection, Reply& reply);
    // Cuts late request headers and gives freed memory back, once a second.
    void watch();

    // Messages first: everything below may write to it, up to the end.
    std::shared_ptr<LineQueue> m_messages;
    ServerOptions m_options;
    CdFolder m_cd;
    std::filesystem::path m_catalogFile;
    std::unique_ptr<TreeIndex> m_tree;
    std::unique_ptr<ShellPage> m_shell;
    std::string m_shellPage; // "/" with nothing open, built once
    std::string m_shellPageGzip;
    std::unique_ptr<ContentPolicy> m_policy;
    AccessLog m_log;
    PageStore m_pages;
    ConnectionGuard m_guard;
    std::mutex m_pendingMutex;
    std::set<std::shared_ptr<PendingPage>> m_pending;
    std::atomic<bool> m_stopping{false};
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchEnd = false;
    std::thread m_watcher;
    std::unique_ptr<WorkerPool<CatalogWorker>> m_workers;
    MHD_Daemon* m_daemon = nullptr;
    std::uint16_t m_port = 0;
    std::atomic<int> m_inProgress{0};
};

// A page of the catalogue from a worker's answer: the page, a redirect to the
// document, or 503 with Retry-After when the catalogue could not be read now
// (a writer holding it, a file being replaced): the next request tries again.
Reply catalogReply(CatalogAnswer answer, const RequestHeaders& request);

// 503 with Retry-After: the catalogue is not readable at the moment, or the server is stopping or full.
Reply unavailableReply();

} // namespace qelm::server
