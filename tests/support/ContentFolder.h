#pragma once
// Building a scratch content folder in tests: JSON files written in place and folders copied
// from the shipped content.

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace vx::test_support {

/// Writes `doc` to `file`, creating the folders above it.
inline void WriteJson(const std::filesystem::path& file, const nlohmann::json& doc, int indent = 2) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << doc.dump(indent);
}

/// Copies the shipped content's `folder` ("templates/ui") with all it holds to the same place
/// below `content`.
inline void CopyShippedFolder(const std::filesystem::path& content, const std::filesystem::path& folder) {
    const std::filesystem::path shipped = VX_DEFAULT_CONTENT;
    std::filesystem::create_directories(content / folder);
    std::filesystem::copy(shipped / folder, content / folder, std::filesystem::copy_options::recursive);
}

}  // namespace vx::test_support
