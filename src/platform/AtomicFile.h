#pragma once
// A file that takes its target's place in one step, or not at all.
//
// The bytes go to a fresh temporary file in the target's folder (named ".<target>.part-XXXXXX").
// Commit() syncs it, renames it over the target and syncs the folder, so after a crash or a power
// loss the target holds either its old content or the whole new content, never a mix. Destroying
// an AtomicFile that was not committed, or a failed Commit(), removes the temporary file, leaving
// the folder as it was. The target's folder must exist.
//
// An AtomicFile is used by one thread at a time; it may be moved between threads.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

/// Removes the temporary files (".<target>.part-XXXXXX") that a write killed half way left in
/// `folder` and the folders below it; returns how many went. Call it only while no write runs
/// there (at start, holding the data folder's lock).
size_t RemoveLeftoverPartFiles(const std::filesystem::path& folder);

class AtomicFile {
public:
    /// Starts writing a replacement for `target`. On failure returns null and fills `error`
    /// with a one-line reason naming the folder.
    [[nodiscard]] static std::unique_ptr<AtomicFile> Begin(const std::filesystem::path& target,
                                                           std::string& error);

    /// Writes `target` with `data` in one step. Returns false with `error` filled on failure, in
    /// which case `target` is untouched.
    [[nodiscard]] static bool WriteWhole(const std::filesystem::path& target, std::string_view data,
                                         std::string& error);

    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Appends bytes. Returns false with `error` filled when the disk refuses them.
    [[nodiscard]] bool Write(const void* data, size_t size, std::string& error);

    /// Makes the written bytes the target. Returns false with `error` filled on failure (the
    /// temporary file is then gone and the target untouched). At most once.
    [[nodiscard]] bool Commit(std::string& error);

private:
    AtomicFile(std::filesystem::path target, std::filesystem::path temp, int fd);
    void Discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_fd = -1;
    bool m_done = false;
};

}  // namespace vx
