// The folder that holds saved progress, and the lock that lets one running copy of the game use
// it at a time (two copies would each keep their own totals and the last writer would win).
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace ragbrawl {

// The folder cannot be created, is not a folder, or cannot be written.
class DataDirError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder is there but cannot be written (a read-only mount, no permission): it can still be
// read.
class DataDirReadOnly : public DataDirError {
public:
    using DataDirError::DataDirError;
};

// Another running process holds the folder's lock.
class DataDirInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An exclusive lock on a lock file inside the data folder, held until destruction. The system
// drops it when the process ends in any way, a kill included, so it never goes stale.
class DataDirLock {
public:
    // Creates the folder when needed; waits up to a second for a lock held by someone else.
    // Throws DataDirError (DataDirReadOnly for a folder that is only readable) or DataDirInUse,
    // naming the folder.
    static std::unique_ptr<DataDirLock> acquire(const std::filesystem::path& dir);
    // As acquire, but returns null instead of throwing DataDirInUse.
    static std::unique_ptr<DataDirLock> try_acquire(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    static constexpr const char* kFileName = "ragbrawl.lock";

private:
    DataDirLock(std::filesystem::path dir, int fd) : dir_(std::move(dir)), fd_(fd) {}
    std::filesystem::path dir_;
    int fd_ = -1;
};

}  // namespace ragbrawl
