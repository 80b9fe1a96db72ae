// Building one frame of a level-sized course for the renderer (the work of every frame, with or
// without a window): a camera, a ground, sixty steps, thirty coins, ten posts, a falling ball
// with a blob shadow, and four figures (two physical ragdolls and the two skins that show them).
//
//   BM_BuildFrame   the render module's frame: poses between steps, batches, shadow ray casts
//   BM_RecordPoses  the pose record after a physics step
// Counters: `draw_calls` (must stay at or below 150 for a level) and `instances`.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"

namespace {

using namespace vx;
using nlohmann::json;

// The same size goes to the collider and the mesh, so what is drawn matches what physics sees. In
// nlohmann's brace syntax a list made only of pairs that start with a string becomes an object and
// other lists become arrays, so the depth of the braces matters here.
json Box(const std::string& name, float x, float y, const json& size, const json& color) {
    return {{"name", name},
            {"position", {x, y, 0}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", size}},
              {{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", size}, {"color", color}}}}};
}

// Writes a throwaway content folder, starts an App on it and keeps both until destruction, so each
// benchmark function builds its own course outside the timed loop.
class Course {
public:
    Course() {
        std::random_device random;
        // The random suffix keeps runs that share a temp folder from writing into each other's
        // content.
        m_content = std::filesystem::temp_directory_path() / ("vx-bench-render-" + std::to_string(random()));
        std::filesystem::create_directories(m_content / "scenes");
        // The scene names its figures by a path inside the content folder, so the definitions have
        // to be there before the app starts.
        std::filesystem::copy(std::filesystem::path(VX_DEFAULT_CONTENT) / "figures", m_content / "figures",
                              std::filesystem::copy_options::recursive);
        json objects = json::array();
        objects.push_back({{"name", "Camera"},
                           {"position", {-2, 3, 11}},
                           {"rotation", {8, 180, 0}},
                           {"components", {{{"type", "Camera"}}}}});
        // Centred at y = -0.5 with height 1, so its top lies at y = 0. In x it spans -120 to 40,
        // which covers the last step at -2.5 - 59 * 1.6 = -96.9.
        objects.push_back(Box("Ground", -40, -0.5f, {160, 1, 8}, {0.4, 0.6, 0.35}));
        const json colors[] = {{0.85, 0.45, 0.25}, {0.3, 0.55, 0.85}, {0.9, 0.8, 0.35}};
        // Heights repeat every five steps (0.3, 0.75, 1.2, 1.65, 2.1) and colours every three, so
        // a height and colour pair recurs only after 15 steps.
        for (int i = 0; i < 60; ++i)
            objects.push_back(Box("Step" + std::to_string(i), -2.5f - i * 1.6f, 0.3f + (i % 5) * 0.45f,
                                  {1.2, 0.3, 2}, colors[i % 3]));
        // Coins and posts have no collider: they add drawing work but nothing for physics.
        for (int i = 0; i < 30; ++i)
            objects.push_back(
                {{"name", "Coin" + std::to_string(i)},
                 {"position", {-3 - i * 3.1f, 1.6f, 0}},
                 {"rotation", {90, 0, 0}},
                 {"components",
                  {{{"type", "MeshRenderer"}, {"mesh", "cylinder"}, {"size", {0.4, 0.06, 0.4}}}}}});
        for (int i = 0; i < 10; ++i)
            objects.push_back(
                {{"name", "Post" + std::to_string(i)},
                 {"position", {-6 - i * 8.0f, 1, -1.6f}},
                 {"components", {{{"type", "MeshRenderer"}, {"mesh", "capsule"}, {"size", {0.3, 2, 0.3}}}}}});
        objects.push_back({{"name", "Ball"},
                           {"position", {-1.5f, 4, 0}},
                           {"components",
                            {{{"type", "Rigidbody"}, {"interpolate", 1}},
                             {{"type", "SphereCollider"}, {"radius", 0.3}},
                             {{"type", "MeshRenderer"}, {"mesh", "sphere"}, {"size", {0.6, 0.6, 0.6}}},
                             {{"type", "ShadowCaster"}}}}});
        for (const char* who : {"Player", "Rival"}) {
            objects.push_back({{"name", who}, {"figure", "figures/ragdoll.json"}});
            objects.push_back({{"name", std::string(who) + "Skin"},
                               {"figure", {{"definition", "figures/ragdoll.json"}, {"physics", false}}}});
        }
        // Both files must be complete before Start. Each stream is a temporary, so it is flushed
        // and closed at the end of its statement.
        std::ofstream(m_content / "scenes" / "Course.json") << json{{"objects", objects}}.dump();
        std::ofstream(m_content / "scenes" / "index.json") << R"({"scenes": ["Course.json"]})";

        AppConfig config;
        config.contentDir = m_content;
        config.dataDir = m_content / "data";
        m_app = std::make_unique<App>(config);
        m_app->AddModule(std::make_unique<PhysicsModule>());
        // The app owns the module; the raw pointer is valid only while m_app lives.
        m_render = m_app->AddModule(std::make_unique<RenderModule>());
        m_app->Start();
        // Half a second of game time runs before any timing, so the measured poses come from a
        // scene in motion, not from its first frame.
        m_app->RunFor(0.5);
    }
    ~Course() {
        // The app goes first because its data folder lies inside m_content. The error code
        // overload keeps a failed removal from throwing out of the destructor.
        m_app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_content, ignored);
    }
    RenderModule& render() { return *m_render; }

private:
    std::filesystem::path m_content;
    std::unique_ptr<App> m_app;
    RenderModule* m_render = nullptr;
};

void BM_BuildFrame(benchmark::State& state) {
    Course course;
    // Declared outside the loop so that the last frame built can be counted after timing ends.
    RenderFrame frame;
    for (auto _ : state) {
        // No physics step or app frame runs between iterations, so each one builds from the same
        // scene state. Storing the result is part of the measured time.
        frame = course.render().BuildFrame();
        benchmark::DoNotOptimize(frame);
    }
    // Counts the last frame only, not a sum over iterations, so the counters don't depend on how
    // many iterations ran.
    size_t instances = 0;
    for (const CameraPass& pass : frame.passes)
        for (const DrawBatch& batch : pass.batches)
            instances += batch.instances.size();
    state.counters["draw_calls"] = frame.drawCalls();
    state.counters["instances"] = static_cast<double>(instances);
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

// Calls the render module's step hook directly; Bullet is not stepped, so the bodies stay where
// the warm-up left them and only the recording is timed.
void BM_RecordPoses(benchmark::State& state) {
    Course course;
    for (auto _ : state)
        course.render().OnPhysicsStep(0.02f);
}
BENCHMARK(BM_RecordPoses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
