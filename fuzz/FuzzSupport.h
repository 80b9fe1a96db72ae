#pragma once
// Shared by the fuzz targets: a scratch folder of this process (removed at exit), input bytes
// written to files in it, and a quiet log (the loaders log every refusal).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <spdlog/spdlog.h>

namespace vx::fuzz {

/// The folder of this process, created on first use and removed when the process ends. In memory
/// (/dev/shm) where there is one: a run writes its input some thousand times a second, and a busy
/// disk would stall it for seconds (reported as timeouts).
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        const char* base = std::getenv("VX_FUZZ_SCRATCH");
        std::error_code ec;
        std::filesystem::path path = base && *base ? std::filesystem::path(base)
                                     : std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        path /= "vx-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
        spdlog::set_level(spdlog::level::off);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Scratch(), ignored);
        });
        return path;
    }();
    return folder;
}

/// Writes the input to `file` (below Scratch() when relative), replacing it; returns the full path.
inline std::filesystem::path WriteInput(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    const std::filesystem::path full = file.is_absolute() ? file : Scratch() / file;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return full;
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vx::fuzz
