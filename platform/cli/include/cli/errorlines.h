#pragma once

// A program's messages on standard error, each line "PROGRAM: text" and each
// written whole with one write: lines from threads, or from programs sharing
// the terminal or a log, never cut into each other.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace qelm::cli {

// Writes the text to the descriptor, all of it, however many writes the system
// needs (a line's write is whole unless the descriptor refuses part of it).
// False when the descriptor cannot take it.
bool writeAll(int descriptor, std::string_view text);

// "PROGRAM: line\n" in one write for each line of the text (a text without a
// newline is one line).
void writeLines(int descriptor, std::string_view program, std::string_view text);

// The stream form, for code that writes its notes to a std::ostream: what is
// streamed goes out a whole line at a time, prefixed; an unfinished last line
// goes out when the stream ends.
class ErrorLines final : public std::ostream {
public:
    explicit ErrorLines(std::string program, int descriptor = 2);
    ~ErrorLines() override;

    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

private:
    class LineBuffer final : public std::streambuf {
    public:
        LineBuffer(std::string program, int descriptor);
        void finish();

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;

    private:
        void put(char c);

        std::string m_program;
        int m_descriptor;
        std::string m_line;
    };

    LineBuffer m_buffer;
};

} // namespace qelm::cli
