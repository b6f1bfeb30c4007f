/*
 * Turns a folder path into a held lock, so that a second copy of the game stays off the same saved
 * data. try_acquire() makes the path absolute, creates the folder, checks that it can be written
 * and takes the lock without blocking; acquire() repeats that for about a second. The returned
 * object owns the file descriptor, and destroying it releases the lock.
 */
#include "platform/services/data_dir.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

namespace ragbrawl {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

}  // namespace

std::unique_ptr<DataDirLock> DataDirLock::try_acquire(const fs::path& dir) {
    if (dir.empty()) throw DataDirError("the data folder must not be empty");
    std::error_code ec;
    const fs::path absolute = fs::absolute(dir, ec);
    if (ec) throw DataDirError("cannot use data folder " + quoted(dir) + ": " + ec.message());
    fs::create_directories(absolute, ec);
    if (ec) throw DataDirError("cannot create data folder " + quoted(absolute) + ": " + ec.message());
    if (!fs::is_directory(absolute, ec)) throw DataDirError("data folder " + quoted(absolute) + " is not a folder");
    if (::access(absolute.c_str(), W_OK) != 0) {
        // Copied first, because building the message may overwrite errno.
        const int error = errno;
        const std::string message = "cannot write to data folder " + quoted(absolute) + ": " + std::strerror(error);
        if (error == EACCES || error == EROFS || error == EPERM) throw DataDirReadOnly(message);
        throw DataDirError(message);
    }

    const fs::path file = absolute / kFileName;
    // Close-on-exec: a browser or helper started by the game must not keep the lock alive.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        const std::string message = "cannot write to data folder " + quoted(absolute) + ": " + std::strerror(error);
        if (error == EACCES || error == EROFS || error == EPERM) throw DataDirReadOnly(message);
        throw DataDirError(message);
    }
    int rc;
    do {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK; only a call
        // interrupted by a signal is repeated.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        // Null is kept for a lock held by someone else, the one failure acquire() retries.
        if (error == EWOULDBLOCK) return nullptr;
        throw DataDirError("cannot lock data folder " + quoted(absolute) + ": " + std::strerror(error));
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<DataDirLock>(new DataDirLock(absolute, fd));
}

std::unique_ptr<DataDirLock> DataDirLock::acquire(const fs::path& dir) {
    // `prefs list` and `get` hold the lock for a moment when nobody else does; a game started
    // in that moment waits it out instead of refusing.
    std::unique_ptr<DataDirLock> lock = try_acquire(dir);
    // 50 tries 20 ms apart add up to about one second. Other errors leave at once as exceptions.
    for (int i = 0; !lock && i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock = try_acquire(dir);
    }
    if (!lock) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(dir, ec);
        throw DataDirInUse("another copy of ragbrawl is running on the data folder " + quoted(ec ? dir : absolute) +
                           "; close it first, or give this one another --data-dir");
    }
    return lock;
}

DataDirLock::~DataDirLock() {
    // Closing the descriptor drops the lock; the lock file itself stays in the folder.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ragbrawl
