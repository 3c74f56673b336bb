// Started by the process tests. Modes:
//   argv OUT [ARG...]   writes each ARG followed by a NUL to OUT
//   env OUT NAME...     writes NAME's value (or "<unset>") and a NUL to OUT, for each NAME
//   stdin OUT           writes "null" when standard input is /dev/null, else "other"
//   exit N              ends with exit code N
//   signal N            ends by signal N
//   await GO DONE       waits until the file GO exists, then creates DONE
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

int writeArguments(const char* out, int count, char** values) {
    std::ofstream file(out, std::ios::binary);
    for (int i = 0; i < count; ++i)
        file << values[i] << '\0';
    return file ? 0 : 3;
}

int writeEnvironment(const char* out, int count, char** names) {
    std::ofstream file(out, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        const char* value = std::getenv(names[i]);
        file << (value ? value : "<unset>") << '\0';
    }
    return file ? 0 : 3;
}

int writeStdin(const char* out) {
    struct stat input {};
    struct stat null {};
    const bool isNull = fstat(STDIN_FILENO, &input) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(input.st_mode) &&
                        input.st_rdev == null.st_rdev;
    std::ofstream file(out, std::ios::binary);
    file << (isNull ? "null" : "other");
    return file ? 0 : 3;
}

int await(const char* go, const char* done) {
    for (int i = 0; i < 6000 && !std::filesystem::exists(go); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ofstream(done) << "done";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "probe: mode and argument needed\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "argv")
        return writeArguments(argv[2], argc - 3, argv + 3);
    if (mode == "env")
        return writeEnvironment(argv[2], argc - 3, argv + 3);
    if (mode == "stdin")
        return writeStdin(argv[2]);
    if (mode == "exit")
        return std::atoi(argv[2]);
    if (mode == "signal") {
        std::signal(std::atoi(argv[2]), SIG_DFL);
        std::raise(std::atoi(argv[2]));
        return 4;
    }
    if (mode == "await" && argc == 4)
        return await(argv[2], argv[3]);
    std::fprintf(stderr, "probe: unknown mode %s\n", argv[1]);
    return 2;
}
