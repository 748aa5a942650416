#pragma once
// Real faults for the code that must never lose a file: a file system that
// is full, a process killed in the middle of its work, a file the process
// is not allowed to read. Each runs in a child process, so that the fault
// (a mount, a resource limit, another user) never reaches the test runner.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/data_folder.h"

namespace keld::test {

namespace disk_faults_detail {

inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Gives this process a mount namespace of its own, as root or, failing
// that, as root of a new user namespace.
inline bool privateMounts() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Nothing mounted from here on may reach the rest of the machine.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Fills the file system of `folder` until no byte more fits.
inline void fill(const std::filesystem::path& folder) {
    const std::string filler = (folder / ".filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

inline int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace disk_faults_detail

// How the full disk of RunOnFullDisk was made.
enum class FullDisk { SmallFileSystem, FileSizeLimit };

struct FullDiskRun {
    int status = -1;  // the exit code of `act`, -1 when the child did not exit normally
    FullDisk how = FullDisk::FileSizeLimit;
};

// In a child process: the empty folder `folder`/disk becomes the data
// folder and gets `file` holding `bytes`, then its file system fills up and
// `act` runs (its result is the child's exit code), then every regular file
// of the data folder is copied into `folder`/seen for the test to look at.
// The full disk is a small file system of its own mounted on the data
// folder (tmpfs, filled up to the last page) where the machine allows
// mounts, else a file size limit of a few bytes (RLIMIT_FSIZE, SIGXFSZ
// ignored), so that any write past it fails as on a full disk.
// KELD_TEST_NO_MOUNT in the environment asks for the second.
inline FullDiskRun RunOnFullDisk(const std::filesystem::path& folder, const std::string& file,
                                 const std::string& bytes, const std::function<int()>& act) {
    namespace fs = std::filesystem;
    const fs::path disk = folder / "disk";
    const fs::path seen = folder / "seen";
    fs::create_directory(disk);
    fs::create_directory(seen);
    int channel[2];
    if (::pipe(channel) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const bool mounted = std::getenv("KELD_TEST_NO_MOUNT") == nullptr && disk_faults_detail::privateMounts() &&
                             ::mount("keld-full", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=128k") == 0;
        const char how = mounted ? 'm' : 'l';
        if (::write(channel[1], &how, 1) != 1) ::_exit(120);
        ::close(channel[1]);
        SetDataFolder(disk);
        if (!WriteFileAtomically(disk / file, bytes, nullptr, false)) ::_exit(121);
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        if (mounted) {
            disk_faults_detail::fill(disk);
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit tiny{16, before.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &tiny);
        }
        const int result = act();
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(disk, ec)) {
            if (entry.path().filename() == ".filler" || !entry.is_regular_file(ec)) continue;
            fs::copy_file(entry.path(), seen / entry.path().filename(), ec);
        }
        ::_exit(result);
    }
    ::close(channel[1]);
    FullDiskRun run;
    char how = 0;
    if (::read(channel[0], &how, 1) == 1 && how == 'm') run.how = FullDisk::SmallFileSystem;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = disk_faults_detail::exitStatus(status);
    return run;
}

inline const char* Describe(FullDisk how) {
    return how == FullDisk::SmallFileSystem ? "a full 128 KiB tmpfs" : "a file size limit of 16 bytes";
}

// Runs `act` in a child process `runs` times and kills it (SIGKILL) after a
// random delay drawn from `seed`, spread over the time `act` takes (the
// shortest of three runs that are not killed), so that most kills land
// inside it. `before` runs in the test before each child starts,
// `after` after each kill with the run's number. Returns how many children
// were killed before `act` ended.
inline int KillAtRandomMoments(int runs, unsigned seed, const std::function<void()>& before,
                               const std::function<void()>& act, const std::function<void(int run)>& after) {
    using Clock = std::chrono::steady_clock;
    const auto start = [&](pid_t& pid) {
        int channel[2];
        if (::pipe(channel) != 0) return false;
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::close(channel[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const char go = 'g';
            if (::write(channel[1], &go, 1) != 1) ::_exit(120);
            act();
            ::_exit(0);
        }
        ::close(channel[1]);
        char go = 0;
        const bool started = ::read(channel[0], &go, 1) == 1;
        ::close(channel[0]);
        return started;
    };

    // The shortest of three whole runs, so that a slow first one does not
    // send the kills past the end.
    long took = -1;
    for (int i = 0; i < 3; ++i) {
        before();
        pid_t pid = 0;
        if (!start(pid)) return 0;
        const auto began = Clock::now();
        ::waitpid(pid, nullptr, 0);
        const long micros =
            static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count());
        took = took < 0 ? micros : std::min(took, micros);
    }

    std::mt19937 random(seed);
    pid_t pid = 0;
    int killed = 0, finished = 0;
    // A loaded machine can make the measured run longer than the later ones,
    // so that kills land after the end: go on until a fifth of `runs` landed.
    // It can as well make the later runs slower, so that every kill lands
    // early and the end is never reached: while no run has finished, the
    // delays stretch, a little each run.
    for (int run = 0; run < runs || ((killed < runs / 5 || finished == 0) && run < runs * 10); ++run) {
        before();
        if (!start(pid)) return killed;
        std::uniform_int_distribution<long> delay(0, took);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status))
            ++killed;
        else
            ++finished;
        if (finished == 0) took += took / 8 + 1;
        after(run);
    }
    return killed;
}

// The exit code of `body` run in a child process as a user without any
// privilege (nobody, when the test runs as root; the test's own user
// otherwise), so that file permissions hold for it. kCannotDropPrivileges
// when the child could not become such a user.
inline constexpr int kCannotDropPrivileges = 77;
inline int RunUnprivileged(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
                ::geteuid() == 0)
                ::_exit(kCannotDropPrivileges);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return disk_faults_detail::exitStatus(status);
}

}  // namespace keld::test
