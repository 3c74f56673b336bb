#include <server/catalogserver.h>
#include <server/embeddedassets.h>
#include <server/gzip.h>
#include <server/requesttarget.h>
#include <server/route.h>

#include <viewer/catalog.h>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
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

void onCompleted(void* cls, MHD_Connection*, void** requestState, MHD_RequestTerminationCode) {
    static_cast<CatalogServer*>(cls)->endRequest(static_cast<Exchange*>(*requestState));
    *requestState = nullptr;
}

void onLibraryMessage(void*, const char* format, va_list arguments) {
    std::fputs("qelmserve: ", stderr);
    std::vfprintf(stderr, format, arguments);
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

// A page made from the catalogue; 500 on a thread whose catalogue could not be opened.
std::function<Reply(CatalogWorker*)> withCatalog(std::function<Reply(CatalogWorker&)> produce) {
    return
        [produce = std::move(produce)](CatalogWorker* worker) { return worker ? produce(*worker) : errorReply(500); };
}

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
        std::fprintf(stderr, "qelmserve: the catalogue could not give a page: %s\n", answer.error.c_str());
        return errorReply(500);
    }
    return errorReply(500);
}

CatalogServer::CatalogServer(const ServerOptions& options)
    : m_options(options), m_cd(options.cdDir), m_catalogFile(m_cd.path() / viewer::kCatalogFile),
      m_log(options.log.empty() ? AccessLog() : AccessLog(options.log)) {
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
}

CatalogServer::~CatalogServer() {
    stop(0);
}

void CatalogServer::start() {
    // Searches may hold at most half of the page threads; the rest always answer the tables.
    const std::size_t searchSlots = m_options.threads / 2 == 0 ? 1 : m_options.threads / 2;
    m_workers = std::make_unique<WorkerPool<CatalogWorker>>(
        m_options.threads, searchSlots, [file = m_catalogFile] { return std::make_unique<CatalogWorker>(file); });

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
    // One thread is the library's single epoll thread: then no pool is named at all.
    MHD_OptionItem pool[] = {
        {m_options.threads > 1 ? MHD_OPTION_THREAD_POOL_SIZE : MHD_OPTION_END,
         static_cast<std::intptr_t>(m_options.threads), nullptr},
        {MHD_OPTION_END, 0, nullptr},
    };
    m_daemon = MHD_start_daemon(flags, m_options.port, nullptr, nullptr, &onRequest, this, MHD_OPTION_EXTERNAL_LOGGER,
                                &onLibraryMessage, this, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_ARRAY, pool,
                                MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(m_options.perIp),
                                MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(30), MHD_OPTION_URI_LOG_CALLBACK,
                                &onUri, this, MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_END);
    if (!m_daemon) {
        m_workers->stop();
        throw std::runtime_error("cannot listen on " + m_options.hostPort(m_options.port) +
                                 " (in use, or not an address of this machine)");
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : m_options.port;
}

void CatalogServer::stop(int drainSeconds) {
    if (!m_daemon)
        return;
    MHD_socket listening = MHD_quiesce_daemon(m_daemon);
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(drainSeconds);
    while (m_inProgress.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Pages still being made are finished and their connections resumed before the library stops.
    m_workers->stop();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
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

void CatalogServer::endRequest(Exchange* exchange) {
    if (!exchange)
        return;
    if (exchange->status != 0 && m_log.enabled())
        m_log.write({exchange->client, exchange->received, exchange->method, exchange->target, exchange->version,
                     exchange->status, exchange->bytes});
    delete exchange;
    --m_inProgress;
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
        generate(exchange, connection, Lane::Page,
                 [this, node, request](CatalogWorker*) { return ownPageReply(m_shell->branch(node), request); });
        return false;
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
            generate(exchange, connection, Lane::Page,
                     [this, node, request](CatalogWorker*) { return ownPageReply(m_shell->render(node), request); });
            return false;
        }
        // "#": the materials general index; "*": a price table; otherwise a document.
        return make(
            exchange, connection, tag[0] == '#' ? Effort::Heavy : Effort::Light,
            withCatalog([tag, request](CatalogWorker& worker) { return catalogReply(worker.click(tag), request); }),
            reply);
    }
    case Route::Kind::Address: {
        std::string target = exchange.target;
        return make(exchange, connection, route.effort, withCatalog([target, request](CatalogWorker& worker) {
                        return catalogReply(worker.navigate(target), request);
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
        return make(exchange, connection, Effort::Light, withCatalog([request](CatalogWorker& worker) {
                        return catalogReply(worker.searchPage(), request);
                    }),
                    reply);
    case Route::Kind::MaterialsIndex:
        return make(exchange, connection, Effort::Heavy, withCatalog([request](CatalogWorker& worker) {
                        return catalogReply(worker.materialsIndex(), request);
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
    if (effort != Effort::Light) {
        generate(exchange, connection, effort == Effort::Search ? Lane::Search : Lane::Page, std::move(produce));
        return false;
    }
    reply = produce(ownWorker());
    return true;
}

CatalogWorker* CatalogServer::ownWorker() {
    // Each thread of the library that makes pages has its catalogue connection of its own, made on
    // first use and closed when the thread ends with the server.
    struct Own {
        const CatalogServer* server = nullptr;
        std::unique_ptr<CatalogWorker> worker;
    };
    thread_local Own own;
    if (own.server != this) {
        own.worker.reset();
        own.server = this;
        try {
            own.worker = std::make_unique<CatalogWorker>(m_catalogFile);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "qelmserve: the catalogue cannot be opened: %s\n", error.what());
        }
    }
    return own.worker.get();
}

void CatalogServer::generate(Exchange& exchange, MHD_Connection* connection, Lane lane,
                             std::function<Reply(CatalogWorker*)> produce) {
    exchange.suspended = true;
    MHD_suspend_connection(connection);
    m_workers->submit(lane, [&exchange, connection, produce = std::move(produce)](CatalogWorker* worker) {
        try {
            exchange.reply = produce(worker);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "qelmserve: a page could not be made: %s\n", error.what());
            exchange.reply = errorReply(500);
        }
        exchange.ready = true;
        // From here on the connection, and the exchange with it, belong to the library again.
        MHD_resume_connection(connection);
    });
}

int CatalogServer::send(Exchange& exchange, MHD_Connection* connection, Reply& reply) {
    exchange.status = reply.status;
    exchange.bytes = exchange.method == MHD_HTTP_METHOD_HEAD || reply.status == 304 ? 0 : reply.bodySize();
    MHD_Response* response = nullptr;
    if (reply.file.isOpen()) {
        // The library sends the file straight from the disc and closes it afterwards.
        response = MHD_create_response_from_fd_at_offset64(reply.length, reply.file.fd(),
                                                           static_cast<std::int64_t>(reply.offset));
        if (response)
            reply.file.release();
    } else {
        // The library takes the bytes as they are and frees them once sent: a search page can be
        // tens of megabytes, not to be copied on the thread that sends answers.
        auto* body = new std::string(std::move(reply.body));
        response = MHD_create_response_from_buffer_with_free_callback_cls(
            body->size(), body->data(), [](void* bytes) { delete static_cast<std::string*>(bytes); }, body);
        if (!response)
            delete body;
    }
    if (!response)
        return MHD_NO;
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

} // namespace qelm::server
