// The Debian package: CPack makes it from the build tree, it lists the
// programs, libraries, the CD folder and the server's units under /usr, its
// dependencies come from the libraries the programs link, its binaries carry
// no debug information and no search path, and the programs run from the
// unpacked tree.

#include <testsupport/programrun.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qelm::testing::ProgramRun;
using qelm::testing::runProgram;
using qelm::testing::TempDir;

// What the package must hold (without the leading "./"), links included.
const std::vector<std::string> kPackagedFiles = {
    "usr/bin/qelmview",
    "usr/bin/qelm-setup",
    "usr/bin/qelmupdate",
    "usr/bin/pdfbatch",
    "usr/bin/qelmserve",
    "usr/bin/qelmcat",
    "usr/bin/reg",
    "usr/bin/regsvr32",
    "usr/bin/qelmcom",
    "usr/lib/qelm/cd/qelmview",
    "usr/lib/qelm/cd/setup",
    "usr/lib/qelm/cd/qelmupdate",
    "usr/lib/qelm/cd/halvik.so",
    "usr/lib/qelm/cd/rgsvr.swd",
    "usr/lib/qelm/cd/utils/ar500ptb",
    "usr/lib/qelm/cd/dbqelmcd.swd",
    "usr/lib/qelm/cd/index.html",
    "usr/lib/qelm/cd/orvetvb.swf",
    "usr/lib/qelm/cd/flash/preload.swf",
    "usr/lib/qelm/cd/flash/navegacao.swf",
    "usr/lib/qelm/kestrin/kestrin.so",
    "usr/lib/qelm/kestrin/pdfbatch",
    "usr/lib/qelm/kestrin/qelmofficeworker",
    "usr/lib/systemd/system/qelmserve.service",
    "usr/lib/systemd/system/qelmserve@.service",
    "usr/share/doc/qelm/copyright",
    "usr/share/doc/qelm/changelog.gz",
};

// The programs a user runs from /usr/bin (each with its manual page), and the name each reports.
const std::vector<std::pair<std::string, std::string>> kCommands = {
    {"qelmview", "qelmview"},     {"qelm-setup", "setup"},  {"pdfbatch", "pdfbatch"},
    {"qelmserve", "qelmserve"},   {"qelmcat", "qelmcat"},   {"reg", "reg"},
    {"qelmupdate", "qelmupdate"}, {"regsvr32", "regsvr32"}, {"qelmcom", "qelmcom"},
};

// The binaries, real files (not links), whose sections are checked.
const std::vector<std::string> kBinaries = {
    "usr/lib/qelm/cd/qelmview",
    "usr/lib/qelm/cd/setup",
    "usr/lib/qelm/cd/qelmupdate",
    "usr/lib/qelm/cd/halvik.so",
    "usr/lib/qelm/cd/rgsvr.swd",
    "usr/lib/qelm/cd/utils/ar500ptb",
    "usr/lib/qelm/kestrin/kestrin.so",
    "usr/lib/qelm/kestrin/pdfbatch",
    "usr/lib/qelm/kestrin/qelmofficeworker",
    "usr/bin/qelmserve",
    "usr/bin/qelmcat",
    "usr/bin/reg",
    "usr/bin/regsvr32",
    "usr/bin/qelmcom",
};

ProgramRun checkedRun(const std::string& program, const std::vector<std::string>& arguments) {
    ProgramRun run = runProgram(program, arguments);
    EXPECT_EQ(run.exitCode, 0) << program << ": " << run.err;
    return run;
}

// The paths dpkg-deb -c lists, without "./" and without a link's target.
std::set<std::string> listedPaths(const std::string& listing) {
    std::set<std::string> paths;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const std::string::size_type start = line.find(" ./");
        if (start == std::string::npos)
            continue;
        std::string path = line.substr(start + 3);
        if (const std::string::size_type arrow = path.find(" -> "); arrow != std::string::npos)
            path.erase(arrow);
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        paths.insert(path);
    }
    return paths;
}

fs::path onlyPackageIn(const fs::path& folder) {
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path());
    return packages.size() == 1 ? packages.front() : fs::path();
}

TEST(PackageTest, BuildsWithTheProgramsLibrariesAndUnits) {
    TempDir folder("qelm-package");
    ASSERT_FALSE(folder.path().empty());
    const ProgramRun made =
        runProgram(QELM_CPACK, {"-G", "DEB", "--config", QELM_CPACK_CONFIG, "-B", folder.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const fs::path package = onlyPackageIn(folder.path());
    ASSERT_FALSE(package.empty()) << made.out;
    EXPECT_EQ(package.filename().string().rfind(std::string("qelm_") + QELM_PROJECT_VERSION + "_", 0), 0u);

    // The files, under /usr; the server's units installed but not enabled.
    const std::set<std::string> paths = listedPaths(checkedRun("dpkg-deb", {"-c", package.string()}).out);
    for (const std::string& file : kPackagedFiles)
        EXPECT_TRUE(paths.count(file)) << file << " is not in the package";
    for (const auto& [command, name] : kCommands)
        EXPECT_TRUE(paths.count("usr/share/man/man1/" + command + ".1.gz")) << "no manual page for " << command;
    for (const std::string& path : paths) {
        EXPECT_EQ(path.rfind("usr", 0), 0u) << path;
        EXPECT_EQ(path.find(".wants"), std::string::npos) << path;
    }

    // Depends from dpkg-shlibdeps: the C library and Qt, found in the binaries.
    const std::string depends = checkedRun("dpkg-deb", {"-f", package.string(), "Depends"}).out;
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libqt6webenginewidgets6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libmicrohttpd"), std::string::npos) << depends;
    const std::string control = checkedRun("dpkg-deb", {"-I", package.string()}).out;
    for (const char* field : {"Maintainer: ", "Section: ", "Description: "})
        EXPECT_NE(control.find(field), std::string::npos) << field << " missing in\n" << control;
    EXPECT_EQ(control.find("postinst"), std::string::npos) << "nothing is enabled or started on install";

    // Unpacked: no debug information or search path in the binaries, and the
    // programs answer from /usr/bin through their links.
    const fs::path root = folder.path() / "root";
    checkedRun("dpkg-deb", {"-x", package.string(), root.string()});
    for (const std::string& binary : kBinaries) {
        SCOPED_TRACE(binary);
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(root / binary))) << "not a file";
        const std::string sections = checkedRun("readelf", {"-S", "-W", (root / binary).string()}).out;
        EXPECT_EQ(sections.find(".debug_"), std::string::npos);
        EXPECT_EQ(sections.find(".symtab"), std::string::npos) << "not stripped";
        const std::string dynamic = checkedRun("readelf", {"-d", "-W", (root / binary).string()}).out;
        EXPECT_EQ(dynamic.find("RPATH"), std::string::npos);
        EXPECT_EQ(dynamic.find("RUNPATH"), std::string::npos);
    }
    for (const auto& [command, name] : kCommands) {
        const ProgramRun version = checkedRun((root / "usr/bin" / command).string(), {"--version"});
        EXPECT_EQ(version.out.rfind(name + " " + QELM_PROJECT_VERSION, 0), 0u) << command << ": " << version.out;
    }

    // The unit starts the packaged server.
    std::ifstream unit(root / "usr/lib/systemd/system/qelmserve.service");
    const std::string text((std::istreambuf_iterator<char>(unit)), {});
    EXPECT_NE(text.find("ExecStart=/usr/bin/qelmserve "), std::string::npos) << text;
    EXPECT_EQ(text.find("/usr/local"), std::string::npos) << text;
}

} // namespace
