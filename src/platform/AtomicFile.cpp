/*
 * Replaces a file by writing a temporary sibling and renaming it over the target. Begin creates
 * the sibling, Write appends to it and Commit publishes it; the descriptor and the done flag tell
 * the later calls whether the object is still open. Failed commits and the destructor share
 * Discard for cleanup. A separate sweep removes siblings left by a killed process.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <spdlog/spdlog.h>

namespace vx {

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    // A bare name such as "save.json" has an empty parent, which cannot be opened as a folder, so
    // it becomes ".".
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Syncing the file alone does not make its new name durable; the rename lives in the folder, which
// needs its own fsync.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open folder " + folder.string() + ": " + ErrnoText(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) error = "cannot sync folder " + folder.string() + ": " + ErrnoText(errno);
    ::close(fd);
    return ok;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, std::filesystem::path temp, int fd)
    : m_target(std::move(target)), m_temp(std::move(temp)), m_fd(fd) {
}

std::unique_ptr<AtomicFile> AtomicFile::Begin(const std::filesystem::path& target, std::string& error) {
    if (target.filename().empty()) {
        error = "cannot write " + target.string() + ": not a file name";
        return nullptr;
    }
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "data/save.json" the pattern is "data/.save.json.part-XXXXXX".
    std::string pattern = (FolderOf(target) / ("." + target.filename().string() + ".part-XXXXXX")).string();
    // mkostemp writes the chosen letters over the X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create a file in " + FolderOf(target).string() + ": " + ErrnoText(errno);
        return nullptr;
    }
    return std::unique_ptr<AtomicFile>(new AtomicFile(target, name.data(), fd));
}

bool AtomicFile::WriteWhole(const std::filesystem::path& target, std::string_view data, std::string& error) {
    std::unique_ptr<AtomicFile> file = Begin(target, error);
    // A failed Write skips Commit, and the destructor then removes the temporary file.
    return file && file->Write(data.data(), data.size(), error) && file->Commit(error);
}

AtomicFile::~AtomicFile() {
    Discard();
}

// Repeated calls do nothing more, and after a successful Commit m_done keeps the unlink from
// running.
void AtomicFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_done) {
        ::unlink(m_temp.c_str());
        m_done = true;
    }
}

bool AtomicFile::Write(const void* data, size_t size, std::string& error) {
    if (m_done || m_fd < 0) {
        error = "cannot write " + m_target.string() + ": the file is closed";
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // The system may take fewer bytes than asked: of 10000, if 4096 go, the loop continues
        // with the remaining 5904. An interrupted call is simply retried.
        ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + m_target.string() + ": " + ErrnoText(errno);
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit(std::string& error) {
    if (m_done || m_fd < 0) {
        error = "cannot write " + m_target.string() + ": the file is closed";
        return false;
    }
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // incomplete content.
    if (::fsync(m_fd) != 0) {
        error = "cannot sync " + m_target.string() + ": " + ErrnoText(errno);
        Discard();
        return false;
    }
    // The descriptor is forgotten before closing, since Linux releases it even when close reports
    // an error; a second close in Discard could hit a reused number.
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        error = "cannot write " + m_target.string() + ": " + ErrnoText(errno);
        Discard();
        return false;
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        error = "cannot replace " + m_target.string() + ": " + ErrnoText(errno);
        Discard();
        return false;
    }
    m_done = true;
    // The new content is in place; a failed folder sync only weakens durability against power loss.
    std::string syncError;
    if (!SyncFolder(FolderOf(m_target), syncError)) spdlog::warn("{}", syncError);
    return true;
}

size_t RemoveLeftoverPartFiles(const std::filesystem::path& folder) {
    size_t removed = 0;
    std::error_code ec;
    // Matches are gathered first and deleted afterwards, so the folders do not change under the
    // iterator. A file that cannot be removed is skipped and not counted.
    std::vector<std::filesystem::path> leftovers;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".") && name.find(".part-") != std::string::npos && it->is_regular_file(ec))
            leftovers.push_back(it->path());
    }
    for (const auto& file : leftovers)
        if (std::filesystem::remove(file, ec)) ++removed;
    return removed;
}

}  // namespace vx
