# Writes OUTPUT, a C++ source that holds the files FILES (names separated by ",") of the
# folder SOURCE_DIR byte for byte, behind builtInSampleFile() of src/samplefiles.h.
# Run with cmake -P at build time, so an edited CSV file is embedded again.
string(REPLACE "," ";" files "${FILES}")
set(entries "")
string(REPEAT "." 64 line_of_hex)
foreach(name IN LISTS files)
    file(READ "${SOURCE_DIR}/${name}" hex HEX)
    # Every byte as an escape, in lines of 32 bytes: the text needs no quoting of its own.
    string(REGEX REPLACE "(${line_of_hex})" "\\1|" lines "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" lines "${lines}")
    string(REGEX REPLACE "\\|$" "" lines "${lines}")
    string(REPLACE "|" "\"\n         \"" lines "${lines}")
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(APPEND entries "        {\"${name}\", std::string_view(\n         \"${lines}\", ${size})},\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated at build time from the sample's CSV files; edit those instead.
#include \"samplefiles.h\"

#include <utility>

namespace qelm::qelmcat {

std::optional<std::string_view> builtInSampleFile(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kFiles[] = {
${entries}    };
    for (const auto& [fileName, text] : kFiles)
        if (fileName == name)
            return text;
    return std::nullopt;
}

} // namespace qelm::qelmcat
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
