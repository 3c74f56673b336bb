/*
 * Turns the tool's argument list into an Options record. The first argument picks the command, in
 * any letter case, and each later argument is one of three things: /? or -?, an option of one or
 * two letters, or a positional key or file. Each command's Grammar decides which options it
 * accepts, which of those read the following argument, and how many positionals it needs; apply
 * then stores each accepted option in Options. Any fault sets error and yields nullopt, and usage
 * supplies the /? text for each command and for the tool as a whole.
 */
#include "options.h"

#include <text/lettercase.h>

#include <algorithm>
#include <cctype>

namespace qelm::regtool {

namespace {

// Matching is done on the lowercased name, so QUERY and Query both select Command::Query. A /? or
// -? in first place asks for the whole tool's help, and any other word is unknown.
std::optional<Command> commandFromName(const std::string& name) {
    const std::string wanted = text::asciiLowerCase(name);
    if (wanted == "query")
        return Command::Query;
    if (wanted == "add")
        return Command::Add;
    if (wanted == "delete")
        return Command::Delete;
    if (wanted == "export")
        return Command::Export;
    if (wanted == "import")
        return Command::Import;
    if (wanted == "/?" || wanted == "-?")
        return Command::Help;
    return std::nullopt;
}

// Options are one or two letters; anything longer after "/" is a file path
// ("/tmp/x.txt") and stays a positional argument.
bool isOption(const std::string& arg) {
    // A length of 2 or 3 covers /v, /ve and /va. '?' is no letter, so /? fails this test;
    // parseOptions catches /? and -? before calling it. An argument such as -1 stays positional.
    return arg.size() >= 2 && arg.size() <= 3 && (arg[0] == '/' || arg[0] == '-') &&
           std::all_of(arg.begin() + 1, arg.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

// The options each command takes; those in "valued" read the next argument.
struct Grammar {
    // Options that stand alone. The letter s appears here for query but under valued for add, so
    // one letter can mean different things per command.
    std::vector<std::string> flags;
    std::vector<std::string> valued;
    // The exact count of positionals; parseOptions rejects both fewer and more.
    std::size_t positional;
};

// Export needs KEY and FILE, hence 2 positionals, and takes only /y. Import needs only FILE. Help
// accepts no options at all, so any option after a bare /? fails as unknown.
Grammar grammarOf(Command command) {
    switch (command) {
    case Command::Query:
        return {{"ve", "s"}, {"v"}, 1};
    case Command::Add:
        return {{"ve", "f"}, {"v", "t", "d", "s"}, 1};
    case Command::Delete:
        return {{"ve", "va", "f"}, {"v"}, 1};
    case Command::Export:
        return {{"y"}, {}, 2};
    case Command::Import:
        return {{}, {}, 1};
    case Command::Help:
        break;
    }
    return {{}, {}, 0};
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool apply(Options& options, const std::string& name, const std::string* value, std::string& error) {
    // This tests what earlier options already set. With "/v a /ve", the /ve fails because
    // valueName is already set, while a lone /ve simply stores an empty name.
    const bool valueGiven = options.valueName.has_value() || options.allValues;
    if ((name == "v" || name == "ve" || name == "va") && valueGiven) {
        error = "only one of /v, /ve and /va may be given";
        return false;
    }
    // value is non-null only for names in the command's valued list, and /v is valued in every
    // grammar that accepts it. With a value, /s is add's separator; without one, it is query's
    // recursion flag. The final else catches /f and /y, the only other names any grammar allows.
    if (name == "v")
        options.valueName = *value;
    else if (name == "ve")
        options.valueName = std::string();
    else if (name == "va")
        options.allValues = true;
    else if (name == "s" && value)
        options.separator = *value;
    else if (name == "s")
        options.recursive = true;
    else if (name == "t")
        options.type = *value;
    else if (name == "d")
        options.data = *value;
    else
        options.force = true; // f, y
    return true;
}

} // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    if (args.empty()) {
        error = "no command given";
        return std::nullopt;
    }
    const std::optional<Command> command = commandFromName(args[0]);
    if (!command) {
        error = "unknown command '" + args[0] + "'";
        return std::nullopt;
    }
    options.command = *command;
    options.commandName = args[0];
    const Grammar grammar = grammarOf(*command);
    std::vector<std::string> positional;
    std::vector<std::string> seen;
    // Options may come before or after the positionals, in any order.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // /? anywhere marks help, but the loop goes on, so a bad option later in the line still
        // fails.
        if (arg == "/?" || arg == "-?") {
            options.help = true;
            continue;
        }
        if (!isOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        // Names are lowercased before the lookup and the duplicate check, so /V and /v count as
        // the same option.
        const std::string name = text::asciiLowerCase(arg.substr(1));
        const bool valued = contains(grammar.valued, name);
        if (!valued && !contains(grammar.flags, name)) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (contains(seen, name)) {
            error = "option '" + arg + "' given twice";
            return std::nullopt;
        }
        seen.push_back(name);
        // A valued option in last place has nothing to read. Otherwise ++i takes the next argument
        // whatever it looks like, so "/v /ve" names a value "/ve".
        if (valued && i + 1 >= args.size()) {
            error = "option '" + arg + "' needs a value";
            return std::nullopt;
        }
        if (!apply(options, name, valued ? &args[++i] : nullptr, error))
            return std::nullopt;
    }
    // Help skips the positional count, so "add /?" with no key is accepted.
    if (options.help || *command == Command::Help)
        return options;
    if (positional.size() != grammar.positional) {
        // For example, "query HKLM\X extra" gives 2 positionals against the 1 required, and the
        // message names "extra".
        error = positional.size() < grammar.positional ? "a key or file is missing"
                                                       : "too many arguments ('" + positional.back() + "')";
        return std::nullopt;
    }
    // Import's only positional is the file. Every other command starts with the key, and Export's
    // second positional is the file.
    if (*command == Command::Import)
        options.file = positional[0];
    else
        options.key = positional[0];
    if (*command == Command::Export)
        options.file = positional[1];
    return options;
}

std::string usage(Command command) {
    switch (command) {
    case Command::Query:
        return "REG QUERY KEY [/v NAME | /ve] [/s]\n"
               "  Prints the key's path, its values (NAME    TYPE    DATA) and its sub-keys;\n"
               "  /v or /ve only the named or the default value; /s all keys below too.\n";
    case Command::Add:
        return "REG ADD KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
               "  Creates the key and sets the value (the default value with /ve, or with /t or /d alone).\n"
               "  TYPE: REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ (parts separated by \\0 or /s),\n"
               "  REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_QWORD (decimal or 0x hexadecimal), REG_BINARY,\n"
               "  REG_NONE and the other types (hexadecimal digits). An existing value is overwritten:\n"
               "  the tool never asks, with or without /f.\n";
    case Command::Delete:
        return "REG DELETE KEY [/v NAME | /ve | /va] [/f]\n"
               "  Deletes the key with everything below it, or only the named value, the default value\n"
               "  or all values. The tool never asks for confirmation, with or without /f.\n";
    case Command::Export:
        return "REG EXPORT KEY FILE [/y]\n"
               "  Writes the key, its values and all keys below it to FILE (overwritten).\n";
    case Command::Import:
        return "REG IMPORT FILE\n"
               "  Creates the keys and sets the values written in FILE by REG EXPORT.\n";
    case Command::Help:
        break;
    }
    // Command::Help falls through to here. main puts this tool-wide summary first in its help
    // text.
    return "REG QUERY | ADD | DELETE | EXPORT | IMPORT ...\n"
           "  KEY is ROOT\\NAME\\NAME..., ROOT one of HKLM, HKCU, HKCR, HKU, HKCC or a full root name.\n"
           "  The registry is $QELM_ROOT/registry.db. REG COMMAND /? tells more.\n"
           "  Exit code 0 on success, 1 on failure.\n";
}

} // namespace qelm::regtool
