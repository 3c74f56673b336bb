// The command line and the access log.

#include <server/accesslog.h>
#include <server/serveroptions.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qelm::server {
namespace {

TEST(ParseOptions, TakesTheDefaultsAndEveryOption) {
    // Only the folder is given here, so every other field shows its default.
    ServerOptions defaults = parseOptions({"/media/cd"});
    EXPECT_EQ(defaults.cdDir, "/media/cd");
    EXPECT_EQ(defaults.address, "127.0.0.1");
    EXPECT_EQ(defaults.port, 8080);
    EXPECT_EQ(defaults.perIp, 8u);
    EXPECT_EQ(defaults.threads, 0u);
    EXPECT_TRUE(defaults.log.empty());
    EXPECT_EQ(defaults.hostPort(8080), "127.0.0.1:8080");

    // Options may come before or after the folder. Port 0 is accepted.
    ServerOptions all = parseOptions({"--listen", "0.0.0.0:0", "--threads", "4", "--per-ip", "32", "--log", "-", "cd"});
    EXPECT_EQ(all.address, "0.0.0.0");
    EXPECT_EQ(all.port, 0);
    EXPECT_EQ(all.threads, 4u);
    EXPECT_EQ(all.perIp, 32u);
    EXPECT_EQ(all.log, "-");
    EXPECT_EQ(all.cdDir, "cd");

    ServerOptions ipv6 = parseOptions({"cd", "--listen", "[::1]:9000"});
    EXPECT_EQ(ipv6.address, "::1");
    EXPECT_TRUE(ipv6.isIpv6());
    EXPECT_EQ(ipv6.hostPort(9000), "[::1]:9000");

    EXPECT_EQ(parseOptions({"--listen", "localhost:81", "cd"}).address, "127.0.0.1");
    EXPECT_TRUE(defaults.cors.empty());
    EXPECT_EQ(parseOptions({"--cors", "https://intranet.example:8443", "cd"}).cors, "https://intranet.example:8443");
    EXPECT_EQ(defaults.logFormat, LogFormat::Combined);
    EXPECT_EQ(parseOptions({"--log-format", "json", "cd"}).logFormat, LogFormat::Json);
    EXPECT_EQ(parseOptions({"--log-format", "comum", "cd"}).logFormat, LogFormat::Common);
}

TEST(ParseOptions, RefusesWhatItCannotUse) {
    // "--listen cd" takes cd as its value, leaving no folder. 65536 is one past the largest 16-bit
    // port. The last --cors case would put a line break into a header value.
    const std::vector<std::vector<std::string>> bad = {
        {},                                    // no folder
        {"a", "b"},                            // two folders
        {"--listen", "cd"},                    // a value missing, so no folder either
        {"--listen", "127.0.0.1", "cd"},       // no port
        {"--listen", "127.0.0.1:65536", "cd"}, // port too large
        {"--listen", "127.0.0.1:http", "cd"},  // port not a number
        {"--listen", "example.com:80", "cd"},  // not a numeric address
        {"--listen", "[::1:80", "cd"},         // bracket not closed
        {"--threads", "0", "cd"},
        {"--threads", "-2", "cd"},
        {"--per-ip", "many", "cd"},
        {"--log", "", "cd"},
        {"--verbose", "cd"}, // unknown option
        {"--log-format", "apache", "cd"},
        // One origin only: no wildcard, no list, no path, no other scheme.
        {"--cors", "*", "cd"},
        {"--cors", "https://a.example,https://b.example", "cd"},
        {"--cors", "https://a.example/api", "cd"},
        {"--cors", "ftp://a.example", "cd"},
        {"--cors", "https://a.example\r\nX: y", "cd"},
    };
    for (const auto& args : bad)
        EXPECT_THROW(parseOptions(args), UsageError) << (args.empty() ? std::string("(none)") : args[0]);
}

TEST(FormatLogLine, WritesTheCommonLogFormatOnOneLine) {
    LogEntry entry{"127.0.0.1", 784111777, "GET", "/tm.html?M010000000?n=1", "HTTP/1.1", 200, 4257};
    std::string line = formatLogLine(entry);
    // Only "[0" of the day is checked, since the machine's zone can move 06 to 05 or 07.
    EXPECT_EQ(line.substr(0, 16), "127.0.0.1 - - [0") << line;
    EXPECT_NE(line.find("] \"GET /tm.html?M010000000?n=1 HTTP/1.1\" 200 4257\n"), std::string::npos) << line;

    entry.target = "/a\"b\\c\nd\x01";
    entry.status = 404;
    entry.bytes = 0;
    line = formatLogLine(entry);
    // A quote and a backslash get a backslash each, the newline and byte 1 become \x0a and \x01,
    // and zero bytes are written as "-". The find below shows that the only newline left is the
    // final one.
    EXPECT_NE(line.find("\"GET /a\\\"b\\\\c\\x0ad\\x01 HTTP/1.1\" 404 -\n"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1);

    // The combined format adds the referring page and the browser, quoted and escaped alike.
    entry.referer = "http://intranet/\"x\"";
    // Combined appends the referer and then the user agent. The agent is unset here and is written
    // as "-".
    line = formatLogLine(entry, LogFormat::Combined);
    EXPECT_NE(line.find(" 404 - \"http://intranet/\\\"x\\\"\" \"-\"\n"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    // JSON: one object a line, whatever bytes the target holds.
    entry.target = std::string("/a\xFF\nb");
    entry.userAgent = "curl/8";
    line = formatLogLine(entry, LogFormat::Json);
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_NE(line.find("\"agente\":\"curl/8\""), std::string::npos) << line;
    // The invalid byte 0xFF becomes the UTF-8 replacement character, and the newline becomes \n.
    // The date is written in UTC whatever the machine's zone.
    EXPECT_NE(line.find("\"alvo\":\"/a\xEF\xBF\xBD\\nb\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"data\":\"1994-11-06T08:49:37Z\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"status\":404"), std::string::npos) << line;
}

TEST(AccessLog, AppendsWholeLinesFromManyThreads) {
    const qelm::testing::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path file = folder.path() / "access.log";
    {
        // The earlier line must survive as the first line, showing the log appends rather than
        // truncates. The inner scope ends the log's life before the file is read.
        std::ofstream(file) << "earlier line\n";
        AccessLog log(file.string());
        ASSERT_TRUE(log.enabled());
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 100; ++i)
                    log.write({"10.0.0." + std::to_string(t), 784111777, "GET", "/" + std::to_string(i), "HTTP/1.1",
                               200, 10});
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "earlier line");
    std::set<std::string> seen;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        EXPECT_EQ(line.substr(line.size() - 7), " 200 10") << line;
        // Address plus request text is distinct for each of the 8 x 100 writes. 800 distinct
        // entries across 800 lines shows no line was lost, merged or split between threads.
        seen.insert(line.substr(0, line.find(' ')) + line.substr(line.find("\"GET")));
    }
    EXPECT_EQ(count, 800);
    EXPECT_EQ(seen.size(), 800u);
    // A default-constructed log is disabled. A path inside a missing folder throws at
    // construction.
    EXPECT_FALSE(AccessLog().enabled());
    EXPECT_THROW(AccessLog((folder.path() / "no" / "such" / "log").string()), std::runtime_error);
}

} // namespace
} // namespace qelm::server
