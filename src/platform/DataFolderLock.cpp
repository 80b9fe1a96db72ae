/*
 * Guards a data folder with an flock on an open descriptor that the returned object owns. Acquire
 * either returns an object holding the lock or closes what it opened and returns null with a
 * reason, if the caller passed a place for one.
 */
#include "platform/DataFolderLock.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace vx {

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& dataFolder,
                                                        std::string* error) {
#if defined(__EMSCRIPTEN__)
    (void)dataFolder;
    (void)error;
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
#else
    // The lock belongs to the open file, not the process. A helper program that inherited the
    // descriptor would keep it held after the game ends, hence O_CLOEXEC below.
    const std::filesystem::path file = dataFolder / c_fileName;
    // Never through a link: a link planted in the folder would make (as root, anywhere) an
    // empty file at its target.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        const int reason = errno;
        if (error) {
            *error = reason == ELOOP
                         ? "the lock file '" + file.string() +
                               "' is a symbolic link; the game does not follow links in its data "
                               "folder (remove the link)"
                         : "cannot open the lock file '" + file.string() + "': " + std::strerror(reason);
        }
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close and the string building may change errno.
        const int reason = errno;
        ::close(fd);
        if (error) {
            *error = reason == EWOULDBLOCK
                         ? "another game is running on the data folder '" + dataFolder.string() +
                               "'; close it first (or start this one with another --data-dir)"
                         : "cannot lock '" + file.string() + "': " + std::strerror(reason);
        }
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
#endif
}

DataFolderLock::~DataFolderLock() {
#if !defined(__EMSCRIPTEN__)
    // Closing the descriptor releases the lock; -1 stands for a platform without one.
    if (m_fd >= 0) ::close(m_fd);
#endif
}

}  // namespace vx
