/*
 * Writes prefixed error lines to a descriptor. writeAll loops over ::write until the text is used
 * up. writeLines builds each "PROGRAM: line\n" in one string, so each line goes out in a single
 * writeAll. ErrorLines' LineBuffer sets up no put area, so every streamed character reaches
 * overflow or xsputn; it is gathered in m_line until a newline and then handed to writeLines. The
 * destructor calls finish, which sends a pending unfinished line.
 */
#include <cli/errorlines.h>

#include <unistd.h>

#include <cerrno>

namespace qelm::cli {

bool writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        // A write interrupted by a signal is retried rather than counted as a failure.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero, or an error other than EINTR, stops the loop. A short write only drops the part
        // written and loops for the rest.
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void writeLines(int descriptor, std::string_view program, std::string_view text) {
    do {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        std::string whole;
        // The 3 covers ": " and the newline.
        whole.reserve(program.size() + line.size() + 3);
        whole.append(program).append(": ").append(line).push_back('\n');
        writeAll(descriptor, whole);
        // With no newline left the text ends; otherwise the rest after the newline is kept. So
        // "a\n" writes one line, not an empty second one, and empty text still writes "PROGRAM: "
        // once because the body runs before the test.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    } while (!text.empty());
}

ErrorLines::LineBuffer::LineBuffer(std::string program, int descriptor)
    : m_program(std::move(program)), m_descriptor(descriptor) {}

void ErrorLines::LineBuffer::put(char c) {
    if (c != '\n') {
        m_line.push_back(c);
        return;
    }
    // m_line never holds a newline, so writeLines writes it as exactly one line.
    writeLines(m_descriptor, m_program, m_line);
    m_line.clear();
}

ErrorLines::LineBuffer::int_type ErrorLines::LineBuffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        put(traits_type::to_char_type(c));
    // not_eof makes every call succeed, so the stream never sets badbit even when the descriptor
    // refuses the line.
    return traits_type::not_eof(c);
}

std::streamsize ErrorLines::LineBuffer::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i)
        put(text[i]);
    // Reports every character as taken; a failed write never reaches the stream.
    return count;
}

void ErrorLines::LineBuffer::finish() {
    // The newline sends the pending text through the same path as any other line.
    if (!m_line.empty())
        put('\n');
}

ErrorLines::ErrorLines(std::string program, int descriptor)
    : std::ostream(nullptr), m_buffer(std::move(program), descriptor) {
    // m_buffer is built after the std::ostream base, so the base starts with no buffer and is
    // pointed at m_buffer only here.
    rdbuf(&m_buffer);
}

ErrorLines::~ErrorLines() {
    m_buffer.finish();
}

} // namespace qelm::cli
