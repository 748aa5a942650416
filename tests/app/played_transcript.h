#pragma once
// What a `keld play` run printed, line by line, with look-ups by the text
// after the time stamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keld::test {

struct PlayedTranscript {
    int exit = -1;
    std::string out, err;
    std::vector<std::string> lines;

    // Index of the first line at or after `from` whose text (after the time stamp) is `text`; -1 when none.
    int Find(const std::string& text, int from = 0) const {
        for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
            if (Text(i) == text) return static_cast<int>(i);
        return -1;
    }
    // How many lines' texts start with `prefix`.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) n += Text(i).rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::string Text(std::size_t i) const { return lines[i].size() > 10 ? lines[i].substr(10) : ""; }
    double Time(int i) const { return std::stod(lines[static_cast<std::size_t>(i)].substr(1, 8)); }
};

// Each line must come after the one before it.
inline void ExpectInOrder(const PlayedTranscript& p, const std::vector<std::string>& texts) {
    int at = 0;
    for (const std::string& text : texts) {
        const int found = p.Find(text, at);
        EXPECT_GE(found, 0) << "no \"" << text << "\" after line " << at << " in\n" << p.out;
        if (found >= 0) at = found + 1;
    }
}

}  // namespace keld::test
