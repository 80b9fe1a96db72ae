// A scene file and a template file, built into a world as the scene loader does (no hooks run).
// The content folder holds the shipped templates, figures and clips, so that references to them
// resolve as in the game.

#include "FuzzSupport.h"
#include "engine/JsonParse.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

namespace {

const std::filesystem::path& Content() {
    static const std::filesystem::path content = [] {
        const std::filesystem::path root = vx::fuzz::Scratch() / "content";
        const std::filesystem::path shipped = VX_DEFAULT_CONTENT;
        std::filesystem::create_directories(root / "scenes");
        for (const char* folder : {"templates", "figures", "animations", "sounds", "ui"}) {
            std::error_code ignored;
            std::filesystem::create_directory_symlink(shipped / folder, root / folder, ignored);
        }
        vx::SceneLoader::SetContentRoot(root);
        return root;
    }();
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& content = Content();
    vx::fuzz::WriteInput(content / "scenes" / "Fuzz.json", data, size);
    {
        vx::World world;
        try {
            (void)vx::SceneLoader::LoadScene(world, content, "scenes/Fuzz.json");
        } catch (const vx::SceneError&) {
        }
    }
    // The same bytes as a template (what Template::LoadAsset keeps, without its cache).
    std::optional<nlohmann::json> doc = vx::ParseJson(vx::fuzz::AsText(data, size));
    if (!doc || !doc->is_object() || !doc->contains("object") || !(*doc)["object"].is_object()) return 0;
    vx::Template tmpl;
    tmpl.path = "templates/Fuzz.json";
    tmpl.file = content / tmpl.path;
    tmpl.object = std::move((*doc)["object"]);
    vx::World world;
    vx::LoadContext context;
    context.file = tmpl.path;
    context.contentRoot = content;
    try {
        (void)vx::SceneLoader::Build(world, tmpl, nullptr, context);
    } catch (const vx::SceneError&) {
    }
    return 0;
}
