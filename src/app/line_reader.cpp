/*
 * Reads prompt lines by one of two routes, fixed in the constructor for the reader's lifetime:
 * libedit's readline, which shows the prompt itself, or getline after writing the prompt to the
 * stream.
 */
#include "app/line_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifdef KELD_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace keld::app {

LineReader::LineReader(std::istream& in, std::ostream& prompt) : in_(in), prompt_(prompt) {
#ifdef KELD_HAVE_LIBEDIT
    // Both tests are needed: readline works on stdin, not on `in`, so any other stream must take
    // the plain route.
    if (&in == &std::cin && ::isatty(STDIN_FILENO)) {
        editing_ = true;
        rl_readline_name = "keld";
        rl_catch_signals = 0;  // the play's own handlers end it on SIGINT and SIGTERM
        rl_instream = stdin;
        rl_outstream = stderr;  // standard output is the transcript's
        using_history();
        stifle_history(500);
    }
#endif
}

bool LineReader::EditingBuiltIn() {
#ifdef KELD_HAVE_LIBEDIT
    return true;
#else
    return false;
#endif
}

LineReader::~LineReader() {
#ifdef KELD_HAVE_LIBEDIT
    if (editing_) clear_history();
#endif
}

bool LineReader::Read(const std::string& text, std::string& line) {
#ifdef KELD_HAVE_LIBEDIT
    if (editing_) {
        prompt_.flush();
        char* read = readline(text.c_str());
        if (!read) return false;
        line = read;
        // readline hands over a malloc'd buffer, freed once `line` has its copy.
        std::free(read);
        // Blank lines are returned but kept out of the history.
        if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
        return true;
    }
#endif
    prompt_ << text << std::flush;
    return static_cast<bool>(std::getline(in_, line));
}

}  // namespace keld::app
