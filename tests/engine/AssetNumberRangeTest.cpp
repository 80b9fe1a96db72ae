// A number no double holds, in any asset file the game loads, is a content error naming the file
// (never an exception that ends the game).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/SceneLoader.h"
#include "engine/animation/AnimationClip.h"
#include "engine/figures/FigureDefinition.h"
#include "platform/ScratchFolder.h"
#include "support/GameProcess.h"

namespace vx {
namespace {

TEST(AssetNumberRangeTest, EachLoaderNamesTheFileAndTheNumber) {
    const std::filesystem::path shipped = VX_DEFAULT_CONTENT;
    using Loader = std::function<bool(const std::string& file, std::string* error)>;
    struct Case {
        const char* file;  // a shipped file, copied with a field of 1e400 added in front
        Loader load;
    };
    const Case cases[] = {
        {"templates/Camera.json",
         [](const std::string& f, std::string* e) { return Template::LoadAsset(f, e) != nullptr; }},
        {"figures/ragdoll.json",
         [](const std::string& f, std::string* e) { return FigureDefinition::LoadAsset(f, e) != nullptr; }},
        {"figures/skins/player_classic.json",
         [](const std::string& f, std::string* e) { return FigureSkin::LoadAsset(f, e) != nullptr; }},
        {"animations/idle_sway.json",
         [](const std::string& f, std::string* e) { return AnimationClip::LoadAsset(f, e) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test_support::ScratchFolder folder;
        const std::string text = test_support::ReadWholeFile(shipped / c.file);
        const size_t brace = text.find('{');
        ASSERT_NE(brace, std::string::npos);
        const std::string broken = text.substr(0, brace + 1) + R"("size": 1e400,)" + text.substr(brace + 1);
        const std::filesystem::path file = folder.Path() / std::filesystem::path(c.file).filename();
        std::ofstream(file) << broken;
        std::string error;
        EXPECT_FALSE(c.load(file.string(), &error));
        EXPECT_NE(error.find(file.filename().string() + ": not valid JSON: number out of range: '1e400'"),
                  std::string::npos)
            << error;
    }
}

}  // namespace
}  // namespace vx
