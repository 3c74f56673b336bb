#include <server/catalogserver.h>
#include <server/embeddedassets.h>
#include <server/gzip.h>
#include <server/requesttarget.h>
#include <server/route.h>

#include <viewer/catalog.h>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qelm::server {

// One request from its first line to its answer. Owned by the HTTP library's
// connection (created by beginRequest, deleted by endRequest); while its page
// is generated, a page thread fills in the reply and then resumes the connection.
struct Exchange {
    std::string target;
    // Where the library holds the target in the request line, for the check of a NUL byte inside it.
    const char* targetInLine = nullptr;
    std::string client;
    std::time_t received = 0;
    std::string method;
    std::string version;
    bool started = false;
    bool nulInTarget = false;
    bool suspended = false; // waiting for a page thread
    bool ready = false;     // the page thread's reply is in `reply`
    Reply reply;
    int status = 0;
    std::uint64_t bytes = 0;
};

// A request waiting for a page thread. Its answer is handed over once, by the
// page thread or by the server stopping, whichever comes first; after that the
// connection and the exchange belong to the library again and are not touched.
struct PendingPage {
    std::mutex mutex;
    Exchange* exchange = nullptr;
    MHD_Connection* connection = nullptr;
    int fd = -1;
    bool resumed = false;
};

namespace {

void* onUri(void* cls, const char* uri, MHD_Connection* connection) {
    return static_cast<CatalogServer*>(cls)->beginRequest(uri, connection);
}

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char*, const char* method, const char* version,
                     const char*, std::size_t* uploadSize, void** requestState) {
    auto* server = static_cast<CatalogServer*>(cls);
    // The library gives every request to onUri first; should one come without, it has no target.
    if (!*requestState)
        *requestState = server->beginRequest(nullptr, connection);
    return static_cast<MHD_Result>(
        server->answer(*static_cast<Exchange*>(*requestState), connection, method, version, uploadSize));
}

void onCompleted(void* cls, MHD_Connection* connection, void** requestState, MHD_RequestTerminationCode) {
    static_cast<CatalogServer*>(cls)->endRequest(connection, static_cast<Exchange*>(*requestState));
    *requestState = nullptr;
}

void onConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    static_cast<CatalogServer*>(cls)->connectionEvent(connection, code == MHD_CONNECTION_NOTIFY_STARTED);
}

void onLibraryMessage(void* cls, const char* format, va_list arguments) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    static_cast<CatalogServer*>(cls)->say(line);
}

int connectionSocket(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info ? info->connect_fd : -1;
}

// Whether the client of a waiting request has gone (closed or reset its connection): its page
// is then not worth making.
bool clientGone(int fd) {
    if (fd < 0)
        return false;
    char byte = 0;
    ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// A part of a CD file, read as it is sent. The file is read rather than handed to sendfile so
// that a file cut short while it is sent (replaced, truncated) ends the connection at once,
// instead of leaving the client waiting for bytes that never come.
struct FileBody {
    int fd;
    std::uint64_t offset;
    std::uint64_t length;
};

ssize_t readFileBody(void* cls, std::uint64_t position, char* buffer, std::size_t size) {
    auto* body = static_cast<FileBody*>(cls);
    if (position >= body->length)
        return MHD_CONTENT_READER_END_OF_STREAM;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, body->length - position));
    for (;;) {
        ssize_t n = ::pread(body->fd, buffer, wanted, static_cast<off_t>(body->offset + position));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? n : MHD_CONTENT_READER_END_WITH_ERROR;
    }
}

void freeFileBody(void* cls) {
    auto* body = static_cast<FileBody*>(cls);
    ::close(body->fd);
    delete body;
}

std::string clientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

std::string headerValue(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const EmbeddedFile* ownFile(std::string_view name) {
    for (const EmbeddedFile& file : embeddedFiles())
        if (file.name == name)
            return &file;
    return nullptr;
}

// The library hands the target on as a C string, so a NUL byte sent inside it
// would silently cut it short ("/index.html\0.pdf" read as "/index.html"). In
// the request line the library keeps, the target is followed by the NUL that
// replaced the blank before the version: a version that starts further on
// means the target held a NUL of its own.
bool hasNulInTarget(const Exchange& exchange, const char* version) {
    if (!exchange.targetInLine || !version)
        return false;
    // Addresses only compared, never read: both lie in the library's buffer of the request line.
    const auto end = reinterpret_cast<std::uintptr_t>(exchange.targetInLine) + exchange.target.size() + 1;
    const auto start = reinterpret_cast<std::uintptr_t>(version);
    return start > end && start - end <= kMaxTargetLength;
}

// A page made from the catalogue; 503 on a thread whose catalogue could not be opened (yet: it is
// tried again on a later request).
std::function<Reply(CatalogWorker*)> withCatalog(std::function<Reply(CatalogWorker&)> produce) {
    return [produce = std::move(produce)](CatalogWorker* worker) {
        return worker ? produce(*worker) : unavailableReply();
    };
}

// How long a thread waits before it tries again to open a catalogue that could not be opened.
constexpr auto kReopenDelay = std::chrono::milliseconds(500);

unsigned defaultThreads() {
    unsigned processors = std::thread::hardware_concurrency();
    return processors < 2 ? 2 : processors;
}

} // namespace

Reply catalogReply(CatalogAnswer answer, const RequestHeaders& request) {
    switch (answer.kind) {
    case CatalogAnswer::Kind::Page:
        return generatedPageReply(std::move(answer.page), request);
    case CatalogAnswer::Kind::Document:
        return redirectReply(percentEncodePath(answer.address));
    case CatalogAnswer::Kind::Nothing:
        return errorReply(404);
    case CatalogAnswer::Kind::Failed:
        return unavailableReply();
    }
    return errorReply(500);
}

Reply unavailableReply() {
    Reply reply = errorReply(503);
    reply.headers.emplace_back("Retry-After", "2");
    return reply;
}

CatalogServer::CatalogServer(const ServerOptions& options)
    : m_messages(std::make_shared<LineQueue>(STDERR_FILENO, false)), m_options(options), m_cd(options.cdDir),
      m_catalogFile(m_cd.path() / viewer::kCatalogFile), m_log(options.log.empty()  ? AccessLog()
                                                               : options.log == "-" ? AccessLog(m_messages)
                                                                                    : AccessLog(options.log)),
      m_guard(connectionLimits()) {
    if (m_options.threads == 0)
        m_options.threads = defaultThreads();
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_catalogFile, error))
        throw std::runtime_error("the CD folder '" + options.cdDir + "' has no catalogue '" +
                                 std::string(viewer::kCatalogFile) + "'");
    // The tree is built once: the catalogue does not change while it is served.
    CatalogWorker reader(m_catalogFile);
    m_tree = std::make_unique<TreeIndex>(reader.treeMenu());
    m_shell =
        std::make_unique<ShellPage>(*m_tree, homePageTitle(readFile(m_cd.path() / "index.html")),
                                    reader.fullTextAvailable() ? FullTextField::Available : FullTextField::Unavailable);
    m_shellPage = m_shell->render();
    m_shellPageGzip = gzipCompress(m_shellPage);
    // The search page is the viewer's fixed text alone: its scripts are the ones the pages may run.
    CatalogAnswer searchPage = reader.searchPage();
    m_policy = std::make_unique<ContentPolicy>(searchPage.page);
}

CatalogServer::~CatalogServer() {
    stop(0);
    m_messages->flush(std::chrono::milliseconds(1000));
}

void CatalogServer::say(const std::string& text) {
    m_messages->push("qelmserve: " + text + "\n");
}

void CatalogServer::start() {
    // Searches may hold at most half of the page threads; the rest always answer the tables.
    const std::size_t searchSlots = m_options.threads / 2 == 0 ? 1 : m_options.threads / 2;
    m_workers = std::make_unique<WorkerPool<CatalogWorker>>(
        m_options.threads, searchSlots,
        [this] {
            try {
                return std::make_unique<CatalogWorker>(m_catalogFile);
            } catch (const std::exception& error) {
                say(std::string("the catalogue cannot be opened (tried again shortly): ") + error.what());
                throw;
            }
        },
        kReopenDelay);

    sockaddr_storage address{};
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (m_options.isIpv6()) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(m_options.port);
        ::inet_pton(AF_INET6, m_options.address.c_str(), &ipv6->sin6_addr);
        flags |= MHD_USE_IPv6;
    } else {
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(m_options.port);
        ::inet_pton(AF_INET, m_options.address.c_str(), &ipv4->sin_addr);
    }
    // The library's own limit only guards the descriptors: the guard keeps the connections well
    // below it, so no thread of the pool (each gets its share of the limit) ever refuses a newcomer.
    const unsigned connectionCeiling = static_cast<unsigned>(2 * m_guard.limits().limit);
    // One thread is the library's single epoll thread: then no pool is named at all.
    MHD_OptionItem pool[] = {
        {m_options.threads > 1 ? MHD_OPTION_THREAD_POOL_SIZE : MHD_OPTION_END,
         static_cast<std::intptr_t>(m_options.threads), nullptr},
        {MHD_OPTION_END, 0, nullptr},
    };
    m_daemon = MHD_start_daemon(flags, m_options.port, nullptr, nullptr, &onRequest, this, MHD_OPTION_EXTERNAL_LOGGER,
                                &onLibraryMessage, this, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_ARRAY, pool,
                                MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(m_options.perIp),
                                MHD_OPTION_CONNECTION_LIMIT, connectionCeiling, MHD_OPTION_CONNECTION_TIMEOUT,
                                static_cast<unsigned>(30), MHD_OPTION_URI_LOG_CALLBACK, &onUri, this,
                                MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_NOTIFY_CONNECTION,
                                &onConnection, this, MHD_OPTION_END);
    if (!m_daemon) {
        m_workers->stop();
        throw std::runtime_error("cannot listen on " + m_options.hostPort(m_options.port) +
                                 " (in use, or not an address of this machine)");
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : m_options.port;
    m_watcher = std::thread([this] { watch(); });
}

void CatalogServer::watch() {
    std::unique_lock lock(m_watchMutex);
    while (!m_watchWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_watchEnd; })) {
        m_guard.sweep();
        // Large pages let go: their memory goes back to the system rather than stay with the process.
        if (m_pages.takeFreed())
            ::malloc_trim(0);
    }
}

bool CatalogServer::stop(int drainSeconds) {
    if (!m_daemon)
        return true;
    const auto start = std::chrono::steady_clock::now();
    m_stopping = true;
    MHD_socket listening = MHD_quiesce_daemon(m_daemon);
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
    // The requests in progress may finish, with a margin kept for ending everything else.
    const auto drain = std::chrono::milliseconds(drainSeconds * 700);
    while (m_inProgress.load() > 0 && std::chrono::steady_clock::now() < start + drain)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Pages not taken by a page thread are dropped; every request still waiting gets 503 and
    // its connection is resumed, since the library must not stop with a connection suspended.
    const auto left = start + std::chrono::seconds(drainSeconds) - std::chrono::steady_clock::now();
    const bool ended = m_workers->stopWithin(std::max(std::chrono::duration_cast<std::chrono::milliseconds>(left) / 2,
                                                      std::chrono::milliseconds(drainSeconds == 0 ? 0 : 100)));
    std::set<std::shared_ptr<PendingPage>> pending;
    {
        std::lock_guard lock(m_pendingMutex);
        pending = m_pending;
    }
    for (const auto& page : pending)
        finish(page, unavailableReply());
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    {
        std::lock_guard lock(m_watchMutex);
        m_watchEnd = true;
    }
    m_watchWake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
    if (!ended)
        say("stopped while pages were still being made");
    if (m_log.dropped() > 0)
        say(std::to_string(m_log.dropped()) + " access log lines were dropped in all");
    return ended;
}

void* CatalogServer::beginRequest(const char* uri, MHD_Connection* connection) {
    auto* exchange = new Exchange;
    exchange->target = uri ? uri : "";
    exchange->targetInLine = uri;
    exchange->client = clientAddress(connection);
    exchange->received = std::time(nullptr);
    ++m_inProgress;
    return exchange;
}

void CatalogServer::connectionEvent(MHD_Connection* connection, bool opened) {
    if (opened)
        m_guard.opened(connection, connectionSocket(connection));
    else
        m_guard.closed(connection);
}

void CatalogServer::endRequest(MHD_Connection* connection, Exchange* exchange) {
    m_guard.requestEnded(connection);
    if (!exchange)
        return;
    if (exchange->status != 0 && m_log.enabled())
        m_log.write({exchange->client, exchange->received, exchange->method, exchange->target, exchange->version,
                     exchange->status, exchange->bytes});
    delete exchange;
    --m_inProgress;
}

Reply CatalogServer::fromCatalog(CatalogAnswer answer, const RequestHeaders& request) {
    if (answer.kind == CatalogAnswer::Kind::Failed)
        say("the catalogue could not give a page (the reader is asked to try again): " + answer.error);
    return catalogReply(std::move(answer), request);
}

RequestHeaders CatalogServer::requestHeaders(MHD_Connection* connection) const {
    return {headerValue(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING),
            headerValue(connection, MHD_HTTP_HEADER_IF_NONE_MATCH),
            headerValue(connection, MHD_HTTP_HEADER_IF_MODIFIED_SINCE), headerValue(connection, MHD_HTTP_HEADER_RANGE),
            headerValue(connection, MHD_HTTP_HEADER_IF_RANGE)};
}

int CatalogServer::answer(Exchange& exchange, MHD_Connection* connection, const char* method, const char* version,
                          std::size_t* uploadSize) {
    if (!exchange.started) {
        // The first call comes with the headers alone. Another method is refused at once (the
        // library then closes the connection without reading a body); for GET and HEAD the answer
        // waits for the next call, since one queued now would close the connection too.
        exchange.started = true;
        m_guard.requestStarted(connection);
        exchange.method = method ? method : "";
        exchange.version = version ? version : "";
        exchange.nulInTarget = hasNulInTarget(exchange, version);
        if (exchange.method == MHD_HTTP_METHOD_GET || exchange.method == MHD_HTTP_METHOD_HEAD)
            return MHD_YES;
        Reply refused = errorReply(405);
        refused.headers.emplace_back("Allow", "GET, HEAD");
        return send(exchange, connection, refused);
    }
    if (*uploadSize != 0) {
        // A body sent with a GET means nothing here: read and dropped.
        *uploadSize = 0;
        return MHD_YES;
    }
    if (exchange.ready)
        return send(exchange, connection, exchange.reply);
    if (exchange.suspended)
        return MHD_YES;
    Reply reply;
    if (!decide(exchange, connection, reply))
        return MHD_YES;
    return send(exchange, connection, reply);
}

bool CatalogServer::decide(Exchange& exchange, MHD_Connection* connection, Reply& reply) {
    // The words of a search are a value: whatever they hold, the reader gets a page.
    const bool fullText = isFullTextTarget(exchange.target);
    if (exchange.nulInTarget && !fullText) {
        reply = errorReply(400);
        return true;
    }
    switch (fullText ? TargetProblem::None : checkTarget(exchange.target)) {
    case TargetProblem::None:
        break;
    case TargetProblem::TooLong:
        reply = errorReply(414);
        return true;
    case TargetProblem::NotAPath:
    case TargetProblem::BrokenEscape:
    case TargetProblem::NulByte:
        reply = errorReply(400);
        return true;
    }

    const RequestHeaders request = requestHeaders(connection);
    Route route = routeOf(exchange.target);
    switch (route.kind) {
    case Route::Kind::OwnFile: {
        const EmbeddedFile* file = ownFile(route.argument);
        reply = file ? ownFileReply(file->name, file->bytes, request) : errorReply(404);
        return true;
    }
    case Route::Kind::Branch: {
        std::size_t node = m_tree->find(route.argument);
        if (node == TreeIndex::npos) {
            reply = errorReply(404);
            return true;
        }
        // A folder of a large tree can hold thousands of entries: written on a page thread.
        return generate(
            exchange, connection, Lane::Page,
            [this, node, request](CatalogWorker*) { return ownPageReply(m_shell->branch(node), request); }, reply);
    }
    case Route::Kind::Shell:
        reply = ownPageReply(m_shellPage, request, m_shellPageGzip);
        return true;
    case Route::Kind::Click: {
        std::size_t node = m_tree->find(route.argument);
        if (node == TreeIndex::npos) {
            reply = errorReply(404);
            return true;
        }
        const std::string& tag = m_tree->node(node).tag;
        if (tag.empty()) {
            // A folder: the tree with it open, beside the home page.
            return generate(
                exchange, connection, Lane::Page,
                [this, node, request](CatalogWorker*) { return ownPageReply(m_shell->render(node), request); }, reply);
        }
        // "#": the materials general index; "*": a price table; otherwise a document.
        return make(exchange, connection, tag[0] == '#' ? Effort::Heavy : Effort::Light,
                    withCatalog([this, tag, request](CatalogWorker& worker) {
                        return fromCatalog(worker.click(tag), request);
                    }),
                    reply);
    }
    case Route::Kind::Address: {
        std::string target = exchange.target;
        return make(exchange, connection, route.effort, withCatalog([this, target, request](CatalogWorker& worker) {
                        return fromCatalog(worker.navigate(target), request);
                    }),
                    reply);
    }
    case Route::Kind::FullText: {
        std::string query = route.argument;
        return make(exchange, connection, route.effort, withCatalog([query, request](CatalogWorker& worker) {
                        return ownPageReply(worker.fullTextPage(query), request);
                    }),
                    reply);
    }
    case Route::Kind::SearchPage:
        return make(exchange, connection, Effort::Light, withCatalog([this, request](CatalogWorker& worker) {
                        return fromCatalog(worker.searchPage(), request);
                    }),
                    reply);
    case Route::Kind::MaterialsIndex:
        return make(exchange, connection, Effort::Heavy, withCatalog([this, request](CatalogWorker& worker) {
                        return fromCatalog(worker.materialsIndex(), request);
                    }),
                    reply);
    case Route::Kind::CdFile: {
        OpenedFile file;
        switch (m_cd.open(route.argument, file)) {
        case FileLookup::Found:
            reply = cdFileReply(std::move(file), route.argument, request);
            break;
        case FileLookup::NotFound:
            reply = errorReply(404);
            break;
        case FileLookup::BadPath:
            reply = errorReply(400);
            break;
        }
        return true;
    }
    case Route::Kind::BadRequest:
        reply = errorReply(400);
        return true;
    }
    reply = errorReply(404);
    return true;
}

bool CatalogServer::make(Exchange& exchange, MHD_Connection* connection, Effort effort,
                         std::function<Reply(CatalogWorker*)> produce, Reply& reply) {
    if (effort != Effort::Light)
        return generate(exchange, connection, effort == Effort::Search ? Lane::Search : Lane::Page, std::move(produce),
                        reply);
    reply = produce(ownWorker());
    return true;
}

CatalogWorker* CatalogServer::ownWorker() {
    // Each thread of the library that makes pages has its catalogue connection of its own, made on
    // first use and closed when the thread ends with the server.
    // One that could not be opened (a writer holding the catalogue for a moment) is tried again
    // on a later request, after a short pause.
    struct Own {
        const CatalogServer* server = nullptr;
        std::unique_ptr<CatalogWorker> worker;
        std::chrono::steady_clock::time_point nextTry;
    };
    thread_local Own own;
    if (own.server != this) {
        own.worker.reset();
        own.server = this;
        own.nextTry = {};
    }
    if (!own.worker && std::chrono::steady_clock::now() >= own.nextTry) {
        try {
            own.worker = std::make_unique<CatalogWorker>(m_catalogFile);
        } catch (const std::exception& error) {
            own.nextTry = std::chrono::steady_clock::now() + kReopenDelay;
            say(std::string("the catalogue cannot be opened (tried again shortly): ") + error.what());
        }
    }
    return own.worker.get();
}

bool CatalogServer::generate(Exchange& exchange, MHD_Connection* connection, Lane lane,
                             std::function<Reply(CatalogWorker*)> produce, Reply& reply) {
    auto pending = std::make_shared<PendingPage>();
    pending->exchange = &exchange;
    pending->connection = connection;
    pending->fd = connectionSocket(connection);
    {
        std::lock_guard lock(m_pendingMutex);
        // Once stopping, nothing more is suspended: the library must stop with none.
        if (m_stopping) {
            reply = unavailableReply();
            return true;
        }
        m_pending.insert(pending);
        exchange.suspended = true;
        MHD_suspend_connection(connection);
    }
    m_workers->submit(lane, [this, pending, produce = std::move(produce)](CatalogWorker* worker) {
        // A client that closed its connection while it waited does not get its page made.
        if (clientGone(pending->fd)) {
            finish(pending, unavailableReply());
            return;
        }
        Reply made;
        try {
            made = produce(worker);
        } catch (const std::exception& error) {
            say(std::string("a page could not be made: ") + error.what());
            made = errorReply(500);
        }
        finish(pending, std::move(made));
    });
    return false;
}

void CatalogServer::finish(const std::shared_ptr<PendingPage>& pending, Reply reply) {
    {
        std::lock_guard lock(pending->mutex);
        if (pending->resumed)
            return;
        pending->resumed = true;
        pending->exchange->reply = std::move(reply);
        pending->exchange->ready = true;
        // From here on the connection, and the exchange with it, belong to the library again.
        MHD_resume_connection(pending->connection);
    }
    std::lock_guard lock(m_pendingMutex);
    m_pending.erase(pending);
}

int CatalogServer::send(Exchange& exchange, MHD_Connection* connection, Reply& reply) {
    exchange.status = reply.status;
    exchange.bytes = exchange.method == MHD_HTTP_METHOD_HEAD || reply.status == 304 ? 0 : reply.bodySize();
    MHD_Response* response = nullptr;
    if (reply.file.isOpen()) {
        auto* body = new FileBody{reply.file.fd(), reply.offset, reply.length};
        response = MHD_create_response_from_callback(reply.length, 64 * 1024, &readFileBody, body, &freeFileBody);
        if (response)
            reply.file.release();
        else
            delete body;
    } else {
        // A large page is held once for all the readers of the same address, and the pages held
        // at once are capped (see PageStore); past the cap the reader is asked to come back.
        // The library takes the bytes as they are and lets go of them once sent.
        std::shared_ptr<const std::string> shared;
        if (reply.body.size() >= PageStore::kShareFrom) {
            const auto encoding = reply.header("Content-Encoding");
            shared = m_pages.share(exchange.target + (encoding ? " " + std::string(*encoding) : std::string()),
                                   std::move(reply.body));
            if (!shared) {
                Reply full = unavailableReply();
                return send(exchange, connection, full);
            }
        } else {
            shared = std::make_shared<const std::string>(std::move(reply.body));
        }
        auto* holder = new std::shared_ptr<const std::string>(std::move(shared));
        response = MHD_create_response_from_buffer_with_free_callback_cls(
            (*holder)->size(), const_cast<char*>((*holder)->data()),
            [](void* held) { delete static_cast<std::shared_ptr<const std::string>*>(held); }, holder);
        if (!response)
            delete holder;
    }
    if (!response)
        return MHD_NO;
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    // Pages run only the scripts their maker wrote: catalogue text in them stays text.
    if (const auto type = reply.header("Content-Type"); type && type->find("text/html") == 0)
        MHD_add_response_header(response, "Content-Security-Policy",
                                type->find("iso-8859-1") != std::string_view::npos ? m_policy->generatedPages().c_str()
                                                                                   : ContentPolicy::ownPages().c_str());
    MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

} // namespace qelm::server
