#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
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

// Writes `bytes` to a new temporary file beside `target` and closes it;
// the temporary file's path, or nullopt (nothing left behind) on failure.
std::optional<fs::path> writeTemporary(const fs::path& target, std::string_view bytes, bool flush,
                                       std::string* error) {
    static std::atomic<unsigned> counter{0};
    const fs::path temp = target.parent_path() / (tempPrefix(target) + std::to_string(::getpid()) + "-" +
                                                  std::to_string(++counter));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, describe("cannot create", temp, errno));
        return std::nullopt;
    }
    const auto fail = [&](const char* step, int err) -> std::optional<fs::path> {
        setError(error, describe(step, temp, err));
        ::unlink(temp.c_str());
        return std::nullopt;
    };
    if (!writeAll(fd, bytes)) {
        const int err = errno;
        ::close(fd);
        return fail("cannot write", err);
    }
    if (flush && ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot sync", err);
    }
    if (::close(fd) != 0) return fail("cannot close", errno);
    return temp;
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
    removeStaleTemps(target);
    const auto temp = writeTemporary(target, bytes, flush, error);
    if (!temp) return false;
    if (::rename(temp->c_str(), target.c_str()) != 0) {
        setError(error, describe("cannot replace", target, errno));
        ::unlink(temp->c_str());
        return false;
    }
    // The new content is in place from here on; a failed folder sync only
    // weakens its survival of a power cut, so it is not reported as a failure.
    if (flush) syncFolder(target.parent_path());
    return true;
}

namespace {

// Reads into `content` from byte `size` on to the end of the file.
bool readRest(int fd, std::string& content, std::size_t size) {
    for (;;) {
        if (size == content.size()) content.resize(std::max<std::size_t>(content.size() * 2, 4096));
        const ssize_t n = ::read(fd, content.data() + size, content.size() - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    content.resize(size);
    return true;
}

// Opens a regular file for reading; -1 when it is missing or something else.
// Without O_NONBLOCK, opening a named pipe waits for a writer forever.
int openRegular(const fs::path& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    struct stat info {};
    const int fd = openRegular(path, info);
    if (fd < 0) return std::nullopt;
    // Read straight into the result, sized as the file is now (one byte
    // more to see its end); a file that grows meanwhile is read on to it.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const bool read = readRest(fd, content, 0);
    ::close(fd);
    if (!read) return std::nullopt;
    return content;
}

std::optional<FileBytes> ReadWholeFileBytes(const fs::path& path) {
    struct stat info {};
    const int fd = openRegular(path, info);
    if (fd < 0) return std::nullopt;
    // Sized as the file is now, one byte more to see its end; a file that
    // grows meanwhile is read on to it.
    std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
    FileBytes bytes{std::unique_ptr<char[]>(new char[capacity]), 0};
    for (;;) {
        if (bytes.size == capacity) {
            capacity = std::max<std::size_t>(capacity * 2, 4096);
            std::unique_ptr<char[]> grown(new char[capacity]);
            std::memcpy(grown.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(grown);
        }
        const ssize_t n = ::read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> ReadWholeFileUnlessSame(const fs::path& path, std::string_view known, bool& same) {
    same = false;
    struct stat info {};
    const int fd = openRegular(path, info);
    if (fd < 0) return std::nullopt;
    std::string content;
    std::size_t size = 0;
    if (static_cast<std::size_t>(info.st_size) == known.size()) {
        // Read whole into a buffer kept from one call to the next (a byte
        // more than `known`, to see the end), compared at once, and copied
        // only when it differs.
        thread_local std::unique_ptr<char[]> buffer;
        thread_local std::size_t capacity = 0;
        if (capacity < known.size() + 1) {
            buffer.reset();
            buffer.reset(new char[known.size() + 1]);
            capacity = known.size() + 1;
        }
        const std::size_t room = known.size() + 1;
        bool ended = false;
        while (size < room) {
            const ssize_t n = ::read(fd, buffer.get() + size, room - size);
            if (n < 0) {
                if (errno == EINTR) continue;
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0) {
                ended = true;
                break;
            }
            size += static_cast<std::size_t>(n);
        }
        if (ended && size == known.size() && std::memcmp(buffer.get(), known.data(), size) == 0) {
            ::close(fd);
            same = true;
            return std::string();
        }
        content.assign(buffer.get(), size);
        if (ended) {
            ::close(fd);
            return content;
        }
    }
    content.resize(std::max<std::size_t>(static_cast<std::size_t>(info.st_size), size) + 1);
    const bool read = readRest(fd, content, size);
    ::close(fd);
    if (!read) return std::nullopt;
    return content;
}

std::optional<std::string> NotARegularFile(const fs::path& path, bool* regular, bool* missing) {
    struct stat info {};
    const bool there = ::stat(path.c_str(), &info) == 0;
    if (regular) *regular = there && S_ISREG(info.st_mode);
    if (missing) {
        // A symbolic link to nothing is there, and cannot be read.
        const int err = errno;
        struct stat link {};
        *missing = !there && (err == ENOENT || err == ENOTDIR) && ::lstat(path.c_str(), &link) != 0;
    }
    if (!there || S_ISREG(info.st_mode)) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    return "not a regular file";
}

namespace {

// True when the regular file `other` holds what `original` (read lazily
// into `bytes`) holds.
bool sameContent(const fs::path& original, const struct stat& originalInfo, std::optional<std::string>& bytes,
                 const fs::path& other) {
    struct stat info {};
    if (::lstat(other.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_dev == originalInfo.st_dev && info.st_ino == originalInfo.st_ino) return true;
    if (info.st_size != originalInfo.st_size) return false;
    if (!bytes) bytes = ReadWholeFile(original);
    const auto theirs = ReadWholeFile(other);
    return bytes && theirs && *bytes == *theirs;
}

// Renames `from` to `to` unless `to` exists.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE: look first.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::optional<fs::path> KeepCopyAside(const fs::path& path, std::string_view label, std::string* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        setError(error, describe("cannot look at", path, errno));
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    bool linked = true;  // false once the file system refused a hard link
    std::optional<fs::path> copy;
    const auto done = [&](std::optional<fs::path> result) {
        if (copy) ::unlink(copy->c_str());
        return result;
    };
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = path;
        aside += "." + std::string(label) + "-" + std::to_string(n);
        struct stat existing {};
        if (::lstat(aside.c_str(), &existing) == 0) {
            if (sameContent(path, info, bytes, aside)) return done(aside);
            continue;
        }
        if (linked) {
            if (::link(path.c_str(), aside.c_str()) == 0) {
                syncFolder(path.parent_path());
                return done(aside);
            }
            if (errno == EEXIST) continue;
            linked = false;
        }
        if (!copy) {
            if (!bytes) bytes = ReadWholeFile(path);
            if (!bytes) {
                setError(error, describe("cannot read", path, errno));
                return done(std::nullopt);
            }
            copy = writeTemporary(path, *bytes, true, error);
            if (!copy) return done(std::nullopt);
        }
        if (renameWithoutReplacing(*copy, aside)) {
            copy.reset();
            syncFolder(path.parent_path());
            return done(aside);
        }
        if (errno == EEXIST) continue;
        setError(error, describe("cannot keep a copy as", aside, errno));
        return done(std::nullopt);
    }
    setError(error, "no free name to keep a copy of " + path.string());
    return done(std::nullopt);
}

}  // namespace keld
