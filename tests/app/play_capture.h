#pragma once
// Runs `keld play` in this process with `input` as its prompt's standard input
// and fills a result with the exit code, both outputs and the output's lines.
#include <sstream>
#include <string>
#include <vector>

#include "app/play.h"

namespace keld::test {

template <class Result>
Result PlayInProcess(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    Result r;
    r.exit = app::RunPlay(args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    return r;
}

}  // namespace keld::test
