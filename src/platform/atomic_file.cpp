#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace keld {
namespace fs = std::filesystem;

namespace {

// Temporary files are named ".<target name>.tmp-<pid>-<n>", hidden and
// recognisable, so that leftovers of a killed writer can be found again.
std::string tempPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string describe(const char* step, const fs::path& path, int err) {
    return std::string(step) + " " + path.string() + ": " + std::strerror(err);
}

// Removes temporary files of `target` whose writing process no longer runs.
void removeStaleTemps(const fs::path& target) {
    const std::string prefix = tempPrefix(target);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        long pid = 0;
        const auto parsed = std::from_chars(first, last, pid);
        if (parsed.ec != std::errc() || parsed.ptr == last || *parsed.ptr != '-' || pid <= 0) continue;
        if (pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool WriteFileAtomically(const fs::path& target, std::string_view bytes, std::string* error,
                         bool flush) {
    static std::atomic<unsigned> counter{0};
    removeStaleTemps(target);
    const fs::path temp = target.parent_path() / (tempPrefix(target) + std::to_string(::getpid()) +
                                                  "-" + std::to_string(++counter));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, describe("cannot create", temp, errno));
        return false;
    }
    const auto fail = [&](const char* step, const fs::path& path, int err) {
        setError(error, describe(step, path, err));
        ::unlink(temp.c_str());
        return false;
    };
    if (!writeAll(fd, bytes)) {
        const int err = errno;
        ::close(fd);
        return fail("cannot write", temp, err);
    }
    if (flush && ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot sync", temp, err);
    }
    if (::close(fd) != 0) return fail("cannot close", temp, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot replace", target, errno);
    // The new content is in place from here on; a failed folder sync only
    // weakens its survival of a power cut, so it is not reported as a failure.
    if (flush) syncFolder(target.parent_path());
    return true;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

std::optional<fs::path> SetFileAside(const fs::path& path, std::string_view label) {
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = path;
        aside += "." + std::string(label) + "-" + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(aside, ec).type() != fs::file_type::not_found) continue;
        // link + unlink rather than rename, so an aside file that appeared
        // meanwhile is never replaced.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) return std::nullopt;
            return aside;
        }
        if (errno == EEXIST) continue;
        // Hard links may be unsupported; fall back to a plain rename.
        if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace keld
