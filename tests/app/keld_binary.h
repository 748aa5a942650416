#pragma once
// The `keld` executable run as a child process through the shell, with its
// own data folder and its output caught in files of a scratch folder.
#include "keld_paths.h"
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace keld::test {

struct BinaryResult {
    int exit = -1;
    std::string out, err;
};

// `s` as one word for the shell.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs keld with `args` and KELD_DATA_DIR set to `dataDir`; the output goes
// through out.txt and err.txt in `scratch`. With `input`, standard input
// comes from it (through in.txt); without, the child shares this one's.
inline BinaryResult RunKeldBinary(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                                  const std::filesystem::path& scratch,
                                  const std::optional<std::string>& input = std::nullopt) {
    std::string cmd = ShellQuote(KELD_BINARY);
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    cmd = "KELD_DATA_DIR=" + ShellQuote(dataDir.string()) + " " + cmd;
    if (input) {
        std::ofstream(scratch / "in.txt") << *input;
        cmd += " <" + ShellQuote((scratch / "in.txt").string());
    }
    cmd += " >" + ShellQuote((scratch / "out.txt").string()) + " 2>" + ShellQuote((scratch / "err.txt").string());
    BinaryResult r;
    const int status = std::system(cmd.c_str());
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(scratch / "out.txt");
    r.err = ReadFile(scratch / "err.txt");
    return r;
}

}  // namespace keld::test
