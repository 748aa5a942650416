#pragma once
// Records every fsync the test process makes while a SyncLog is alive: what
// was synced (a file or a folder, by its path at that moment), in order.
// The test binary's own fsync stands in front of the C library's and passes
// each call on, so the code under test runs unchanged.
#include <filesystem>
#include <functional>
#include <vector>

namespace keld::test {

class SyncLog {
public:
    struct Sync {
        std::filesystem::path path;
        bool folder = false;
    };

    SyncLog();
    ~SyncLog();
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    const std::vector<Sync>& syncs() const { return syncs_; }
    std::size_t files() const;
    std::size_t folders() const;

    // Called at each sync before it is passed on, to look at the disk then.
    std::function<void(const Sync&)> onSync;

    // Used by the fsync in front of the C library's.
    static void Record(int fd);

private:
    std::vector<Sync> syncs_;
};

}  // namespace keld::test
