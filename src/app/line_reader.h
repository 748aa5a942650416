#pragma once
// The prompt of `keld play --interactive`: one line at a time, with line
// editing and a history when the program is built with libedit and standard
// input is a terminal, else plain lines from the stream.
#include <iosfwd>
#include <string>

namespace keld::app {

class LineReader {
public:
    // `in` is read; the prompt goes to `prompt`. Line editing needs `in` to
    // be standard input and standard input a terminal.
    LineReader(std::istream& in, std::ostream& prompt);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Shows `text` and reads a line, without its line break; false at the
    // end of the input, or when a signal broke off the reading.
    bool Read(const std::string& text, std::string& line);
    bool editing() const { return editing_; }
    // Whether this program was built with line editing.
    static bool EditingBuiltIn();

private:
    std::istream& in_;
    std::ostream& prompt_;
    bool editing_ = false;
};

}  // namespace keld::app
