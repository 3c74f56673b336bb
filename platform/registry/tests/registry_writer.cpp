// Writes many values into the hive of $QELM_ROOT, for the test that runs
// several of these at once: registry_writer PREFIX COUNT.
// Each value "PREFIX-i" goes under HKLM\Software\Concurrent, and every writer
// also creates the same ten shared sub-keys, so the writers race on keys too.

#include <registry/registry.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace qelm::registry;

namespace {

bool check(LONG result, const char* what, int i) {
    if (result != ERROR_SUCCESS)
        std::fprintf(stderr, "registry_writer: %s %d failed with %d\n", what, i, static_cast<int>(result));
    return result == ERROR_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: registry_writer PREFIX COUNT\n");
        return 2;
    }
    const std::string prefix = argv[1];
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        HKEY key = 0;
        if (!check(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Concurrent", &key), "create", i))
            return 1;
        const std::string name = prefix + "-" + std::to_string(i);
        const auto* data = reinterpret_cast<const BYTE*>(name.c_str());
        if (!check(RegSetValueExA(key, name.c_str(), 0, REG_SZ, data, static_cast<DWORD>(name.size() + 1)), "set", i))
            return 1;
        HKEY shared = 0;
        const std::string sharedName = "Shared" + std::to_string(i % 10);
        if (!check(RegCreateKeyA(key, sharedName.c_str(), &shared), "create shared", i))
            return 1;
        if (!check(RegSetValueExA(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
                   "set shared", i))
            return 1;
        RegCloseKey(shared);
        RegCloseKey(key);
    }
    return 0;
}
