#pragma once
// The `keld` executable run as a child process through the shell, with its
// own data folder and its output caught in files of a scratch folder.
#include "keld_paths.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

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

// keld started in the background, its standard input a pipe that stays open
// until closed here, its output in out.txt and err.txt of `scratch`. `env`
// sets variables (a value of nullopt removes one) over this process's own.
class KeldChild {
public:
    using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

    KeldChild(const std::vector<std::string>& args, const std::filesystem::path& scratch, const Env& env)
        : scratch_(scratch) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            bool replaced = false;
            for (const auto& [name, value] : env) replaced |= var.rfind(name + "=", 0) == 0;
            if (!replaced) vars.push_back(var);
        }
        for (const auto& [name, value] : env)
            if (value) vars.push_back(name + "=" + *value);
        std::vector<std::string> argv{KELD_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());

        std::vector<char*> a, v;
        for (auto& s : argv) a.push_back(s.data());
        for (auto& s : vars) v.push_back(s.data());
        a.push_back(nullptr);
        v.push_back(nullptr);
        int in[2];
        if (::pipe(in) != 0) return;
        const std::string out = (scratch / "out.txt").string(), err = (scratch / "err.txt").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::close(in[0]);
            ::close(in[1]);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execve(a[0], a.data(), v.data());
            ::_exit(127);
        }
        ::close(in[0]);
        input_ = in[1];
    }
    ~KeldChild() {
        CloseInput();
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    KeldChild(const KeldChild&) = delete;
    KeldChild& operator=(const KeldChild&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits up to `seconds` of wall time for `text` in the standard output.
    bool WaitForOutput(const std::string& text, double seconds = 30.0) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (ReadFile(scratch_ / "out.txt").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    void CloseInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    // The exit status, or 128 + the signal that ended it; with the output.
    BinaryResult Wait() {
        BinaryResult r;
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) {
            waited_ = true;
            r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        r.out = ReadFile(scratch_ / "out.txt");
        r.err = ReadFile(scratch_ / "err.txt");
        return r;
    }

private:
    std::filesystem::path scratch_;
    pid_t pid_ = -1;
    int input_ = -1;
    bool waited_ = false;
};

}  // namespace keld::test
