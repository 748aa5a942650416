/*
 * Puts an fsync in front of the C library's, which notes the call in the active SyncLog and then
 * passes it on. The log is reached through one shared pointer, so one log is served at a time.
 */
#include "support/sync_log.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace keld::test {
namespace {
SyncLog* active = nullptr;
}  // namespace

SyncLog::SyncLog() { active = this; }
SyncLog::~SyncLog() { active = nullptr; }

std::size_t SyncLog::files() const {
    return static_cast<std::size_t>(std::count_if(syncs_.begin(), syncs_.end(), [](const Sync& s) { return !s.folder; }));
}

std::size_t SyncLog::folders() const { return syncs_.size() - files(); }

void SyncLog::Record(int fd) {
    if (!active) return;
    Sync sync;
    struct stat info {};
    sync.folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n > 0) sync.path = std::string(target, static_cast<std::size_t>(n));
    if (active->onSync) active->onSync(sync);
    active->syncs_.push_back(std::move(sync));
}

}  // namespace keld::test

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    // RTLD_NEXT looks past this definition; a plain call to fsync would recurse without end.
    static const Fsync next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    keld::test::SyncLog::Record(fd);
    return next(fd);
}
