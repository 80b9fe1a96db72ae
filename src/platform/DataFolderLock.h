#pragma once
// One game per data folder: two games writing the same progress would undo each other's saves.
// The lock is an exclusive advisory lock (flock) on a small file in the folder, held while the
// object lives; the system lets it go when the process ends in any way, so a killed game never
// leaves a stale lock behind. Where there is no such lock (the browser), Acquire always succeeds.

#include <filesystem>
#include <memory>
#include <string>

namespace vx {

class DataFolderLock {
public:
    /// The file in the data folder that is locked (it is never removed; its content is unused).
    static constexpr const char* c_fileName = "game.lock";

    /// Takes the lock on `dataFolder`, which must exist. Null with `error` set when another
    /// process holds it ("another game is running on the data folder '...'") or the file cannot
    /// be opened (a symbolic link in its place is refused, never followed).
    [[nodiscard]] static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& dataFolder,
                                                                 std::string* error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

}  // namespace vx
