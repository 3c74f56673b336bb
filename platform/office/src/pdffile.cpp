#include <office/pdffile.h>

#include <array>
#include <cctype>
#include <fstream>
#include <string_view>

namespace qelm::office {

bool isCompletePdf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::array<char, 4> head{};
    if (!in.read(head.data(), head.size()) || std::string_view(head.data(), head.size()) != "%PDF")
        return false;

    // The end marker sits in the last bytes; writers add at most a line end or a few blanks.
    constexpr std::streamoff kTail = 1024;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff start = size > kTail ? size - kTail : 0;
    in.seekg(start);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size())))
        return false;
    std::size_t end = tail.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(tail[end - 1])))
        --end;
    return std::string_view(tail).substr(0, end).ends_with("%%EOF");
}

} // namespace qelm::office
