/*
 * Carries out the reg tool's query, add, delete, export and import commands on the registry
 * library. runReg parses the options and hands them to one command function. It turns any Failure
 * thrown along the way into a single "ERROR: " line and exit code 1. Every registry status passes
 * through check, which throws with describe's text, so a command stops at its first failed call.
 * keyPathOf parses and depth-limits key paths before any key is opened or created.
 */
#include "commands.h"

#include "datatext.h"
#include "exportfile.h"
#include "options.h"

#include <registry/batch.h>
#include <registry/key.h>
#include <registry/treewalk.h>
#include <text/lettercase.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace qelm::regtool {

using namespace registry;

namespace {

// Printed after a successful add, delete, export or import.
constexpr const char* kDone = "The operation completed successfully.";

// A failure of a command: the text after "ERROR: ".
struct Failure {
    // Printed after "ERROR: " by runReg.
    std::string message;
};

// Maps a registry status to the user's message. For ERROR_BADDB it prefers the library's own
// failure text, adding a full stop. Any code not listed is shown as a number.
std::string describe(LONG error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "The system was unable to find the specified registry key or value.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_KEY_DELETED:
        return "The key was deleted while it was in use.";
    case ERROR_INVALID_PARAMETER:
        return "The registry refused a key deeper than " + std::to_string(kMaxKeyDepth) +
               " levels or a name holding a NUL byte.";
    case ERROR_BADDB: {
        const std::string failure = registryFailure();
        return failure.empty() ? "The registry file $QELM_ROOT/registry.db cannot be opened or written."
                               : failure + ".";
    }
    default:
        return "The registry call failed with code " + std::to_string(error) + ".";
    }
}

// Every registry status goes through here, so a status other than ERROR_SUCCESS leaves the current
// command by exception.
void check(LONG error) {
    if (error != ERROR_SUCCESS)
        throw Failure{describe(error)};
}

// Refuses text without a known root, and any path more than kMaxKeyDepth levels below its root,
// before the registry is touched.
KeyPath keyPathOf(const std::string& text) {
    std::optional<KeyPath> path = parseKeyPath(text);
    if (!path)
        throw Failure{"Invalid key name '" + text +
                      "': a key starts with HKLM, HKCU, HKCR, HKU, HKCC or a full root name."};
    if (const std::size_t depth = splitKeyPath(path->subKey).size(); depth > kMaxKeyDepth)
        throw Failure{"Invalid key name: it is " + std::to_string(depth) + " levels deep, more than the " +
                      std::to_string(kMaxKeyDepth) + " a key may lie below its root."};
    return *path;
}

// Opens an existing key; a key that does not exist fails with the not-found message.
Key openKey(const KeyPath& path) {
    Key key = Key::open(path);
    check(key.error());
    return key;
}

// One value row: four spaces, then the escaped name (or "(Default)" for the empty name), the type
// name and the data, separated by four spaces.
std::string valueLine(const Value& value) {
    return "    " + (value.name.empty() ? std::string("(Default)") : displayName(value.name)) + "    " +
           typeName(value.type) + "    " + displayData(value) + "\n";
}

// Visits the key at path and every key below it; a tree that cannot be
// walked to its end is a failure.
void walkTree(const KeyPath& path, const std::function<void(const Key&, const KeyPath&)>& visit) {
    // forEachKey's status is checked only after the walk, so visit may already have run for some
    // keys when the failure is thrown. The callers therefore buffer what they print.
    check(forEachKey(path, visit));
}

// The value with its name as first written: the registry matches names
// without regard to (ASCII) letter case and query shows the stored one.
std::optional<Value> findValue(const Key& key, const std::string& name) {
    // When several stored names differ only in case, the first one listed is returned.
    for (Value& value : key.values())
        if (text::equalsIgnoringAsciiCase(value.name, name))
            return std::move(value);
    return std::nullopt;
}

void printTree(const KeyPath& top, std::ostream& out) {
    walkTree(top, [&](const Key& key, const KeyPath& path) {
        out << '\n' << path.text() << '\n';
        for (const Value& value : key.values())
            out << valueLine(value);
    });
}

// The keys at and below top that hold the value name, each with the value.
int printMatches(const KeyPath& top, const std::string& name, std::ostream& out) {
    // Counts the keys that hold the value, so the caller can report a not-found error when there
    // are none.
    int matches = 0;
    walkTree(top, [&](const Key& key, const KeyPath& path) {
        if (std::optional<Value> value = findValue(key, name)) {
            out << '\n' << path.text() << '\n' << valueLine(*value);
            ++matches;
        }
    });
    return matches;
}

// There are four forms. /v with /s searches the tree, /v alone shows one value, /s alone prints
// the whole tree, and neither prints the key's values and then its direct subkeys.
void query(const Options& options, std::ostream& out) {
    const KeyPath path = keyPathOf(options.key);
    // Opened in every form, so a missing top key fails with the not-found message before any walk.
    const Key key = openKey(path);
    if (options.valueName && options.recursive) {
        // Matches are buffered, so nothing but the error is printed when the walk fails or finds
        // nothing.
        std::ostringstream found;
        const int matches = printMatches(path, *options.valueName, found);
        // An empty search is reported as the same not-found error as a missing single value.
        if (matches == 0)
            check(ERROR_FILE_NOT_FOUND);
        out << found.str() << "\nEnd of search: " << matches << " match(es) found.\n";
    } else if (options.valueName) {
        const std::optional<Value> value = findValue(key, *options.valueName);
        if (!value)
            check(ERROR_FILE_NOT_FOUND);
        out << '\n' << path.text() << '\n' << valueLine(*value) << '\n';
    } else if (options.recursive) {
        // Nothing is printed of a tree that cannot be walked to its end.
        std::ostringstream tree;
        printTree(path, tree);
        out << tree.str();
    } else {
        out << '\n' << path.text() << '\n';
        for (const Value& value : key.values())
            out << valueLine(value);
        // A blank line separates the values from the subkey paths only when there are subkeys.
        const std::vector<std::string> children = key.subKeys();
        if (!children.empty())
            out << '\n';
        for (const std::string& child : children)
            out << path.child(child).text() << '\n';
    }
}

// The type defaults to REG_SZ. The data is parsed before the key is created, so an invalid type or
// invalid data leaves the registry unchanged.
void add(const Options& options, std::ostream& out) {
    const KeyPath path = keyPathOf(options.key);
    const std::string typeText = options.type.value_or("REG_SZ");
    const std::optional<DWORD> type = typeFromName(typeText);
    if (!type)
        throw Failure{"Invalid type '" + typeText +
                      "': REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, "
                      "REG_QWORD, REG_BINARY, REG_NONE, ..."};
    std::string error;
    // A missing /d is parsed as empty text: 0 for the number types, an empty string for text, and
    // no bytes for hex types.
    const std::optional<std::vector<BYTE>> data = parseData(*type, options.data.value_or(""), options.separator, error);
    if (!data)
        throw Failure{error};
    const Key key = Key::create(path);
    check(key.error());
    // /t or /d alone set the default value, as the Windows tool does.
    if (options.valueName || options.type || options.data)
        check(key.write(Value{options.valueName.value_or(""), *type, *data}));
    // Flushed even when no value was written, so that "add KEY" alone still stores the key.
    check(key.flush());
    out << kDone << '\n';
}

// /v deletes one value, /va deletes every value of the key, and otherwise the key and its whole
// tree are deleted.
void remove(const Options& options, std::ostream& out) {
    const KeyPath path = keyPathOf(options.key);
    if (options.valueName) {
        check(openKey(path).deleteValue(*options.valueName));
    } else if (options.allValues) {
        const Key key = openKey(path);
        // Deletes the values one at a time and stops at the first failure, so the values before it
        // are already gone.
        for (const Value& value : key.values())
            check(key.deleteValue(value.name));
    } else {
        // An empty sub key means the path names a root itself.
        if (path.subKey.empty())
            throw Failure{"A root key cannot be deleted."};
        // The tree is deleted through the root's handle, by its sub key path.
        check(Key::open(path.root, "").deleteTree(path.subKey));
    }
    out << kDone << '\n';
}

// Collects the whole tree first and opens the file only after the walk succeeded. A failed walk
// therefore leaves an existing export file untouched.
void exportKey(const Options& options, std::ostream& out) {
    const KeyPath path = keyPathOf(options.key);
    std::vector<ExportedKey> keys;
    walkTree(path, [&](const Key& key, const KeyPath& at) { keys.push_back({at, key.values()}); });
    const std::string text = writeExport(keys);
    // trunc replaces an existing file, and errno supplies the reason when opening or writing
    // fails.
    std::ofstream file(options.file, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())) || !file.flush())
        throw Failure{"Cannot write '" + options.file + "': " + std::strerror(errno) + "."};
    out << kDone << '\n';
}

// Reads the file as raw bytes and parses all of it before anything is written. A parse error names
// the file and the line number.
void importFile(const Options& options, std::ostream& out) {
    std::ifstream file(options.file, std::ios::binary);
    if (!file)
        throw Failure{"Cannot read '" + options.file + "': " + std::strerror(errno) + "."};
    std::ostringstream text;
    text << file.rdbuf();
    const auto parsed = readExport(text.str());
    if (const auto* error = std::get_if<ExportError>(&parsed))
        throw Failure{options.file + " line " + std::to_string(error->line) + ": " + error->message + "."};
    // All of the file or, when a write fails, nothing.
    check(writeBatch(std::get<std::vector<ExportedKey>>(parsed)));
    out << kDone << '\n';
}

} // namespace

int runReg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<Options> options = parseOptions(args, error);
    if (!options) {
        err << "ERROR: Invalid syntax: " << error << ".\nType \"reg /?\" for usage.\n";
        return 1;
    }
    if (options->help || options->command == Command::Help) {
        out << usage(options->command);
        return 0;
    }
    try {
        // Help is listed only so the switch covers every command; it was answered above.
        switch (options->command) {
        case Command::Query:
            query(*options, out);
            break;
        case Command::Add:
            add(*options, out);
            break;
        case Command::Delete:
            remove(*options, out);
            break;
        case Command::Export:
            exportKey(*options, out);
            break;
        case Command::Import:
            importFile(*options, out);
            break;
        case Command::Help:
            break;
        }
    } catch (const Failure& failure) {
        err << "ERROR: " << failure.message << '\n';
        return 1;
    }
    // A failed write on out, such as to a closed pipe, turns an otherwise successful command into
    // exit code 1.
    out.flush();
    return out ? 0 : 1;
}

} // namespace qelm::regtool
