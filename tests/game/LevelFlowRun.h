#pragma once
// A run of the game over a scratch content folder with a boot scene and a few level scenes, for
// tests of the level flow. Each level scene has the level state manager, the asset registry, a
// start pose holder and recording stand-ins for the player, the camera and the menu root; tests
// add further objects. The run has a real saved-data store, a manual device clock with the
// trusted clock over it, a recorder of analytics events and a recorder of the interstitial checks.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/SaveData.h"
#include "engine/App.h"
#include "engine/Registry.h"
#include "engine/physics/PhysicsModule.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "platform/AnalyticsSink.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "support/ContentFolder.h"
#include "support/GameServices.h"
#include "support/TraceReader.h"

namespace vx::test_support {

using Json = nlohmann::json;

/// What the stand-ins were asked to do, in order ("player.SetRagdollParam(0,1)", ...).
inline std::vector<std::string>& StandInCalls() {
    static std::vector<std::string> calls;
    return calls;
}

class StandInPlayer final : public PlayerControllerApi {
public:
    void SetRagdollParam(bool isFreeze, bool isPlay) override {
        StandInCalls().push_back("player.SetRagdollParam(" + std::to_string(isFreeze) + "," +
                                 std::to_string(isPlay) + ")");
    }
};
class StandInRival final : public AiControllerApi {
public:
    void SetRagdollParam(bool isFreeze, bool isPlay) override {
        StandInCalls().push_back("rival.SetRagdollParam(" + std::to_string(isFreeze) + "," +
                                 std::to_string(isPlay) + ")");
    }
};
class StandInCamera final : public CameraControllerApi {
public:
    void SetMovedWay(int way) override {
        StandInCalls().push_back("camera.SetMovedWay(" + std::to_string(way) + ")");
    }
};
class StandInCanvas final : public CanvasControllerApi {
public:
    void OnLevelCompleted() override { StandInCalls().push_back("canvas.OnLevelCompleted"); }
};

inline void RegisterStandIns() {
    static const bool registered = [] {
        Registry::Type<StandInPlayer>("StandInPlayer").Done();
        Registry::Type<StandInRival>("StandInRival").Done();
        Registry::Type<StandInCamera>("StandInCamera").Done();
        Registry::Type<StandInCanvas>("StandInCanvas").Done();
        return true;
    }();
    (void)registered;
}

class RecordingAnalytics final : public EngineAnalyticsSink {
public:
    struct Event {
        std::string name;
        AnalyticsParams params;
        const AnalyticsValue& operator[](std::string_view param) const {
            static const AnalyticsValue absent;
            const AnalyticsValue* v = params.Find(param);
            return v ? *v : absent;
        }
        std::vector<std::string> Names() const {
            std::vector<std::string> names;
            for (const auto& [n, v] : params)
                names.push_back(n);
            return names;
        }
    };
    void SendEvent(std::string_view name, const AnalyticsParams* params) override {
        events.push_back({std::string(name), params ? *params : AnalyticsParams()});
    }
    /// Every event of that name, in order.
    std::vector<Event> Named(std::string_view name) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Event& e : events)
            out.push_back(e.name);
        return out;
    }
    std::vector<Event> events;
};

/// The objects every level scene of the run has.
inline Json BaseLevelObjects() {
    return Json::array({
        {{"name", "Manager"}, {"components", {{{"type", "GameManager"}}}}},
        {{"name", "Assets"},
         {"components",
          {{{"type", "AssetContainer"},
            {"startAnimation", {"animations/Pose.json"}},
            {"finishAnimation", {"animations/Pose.json"}},
            {"finishChar", "templates/FinishChar.json"}}}}},
        {{"name", "Start"},
         {"components",
          {{{"type", "StartChar"},
            {"m_bones", "Start/Skeleton#SkinBones"},
            {"m_animator", "Start/Skeleton#Animator"},
            {"m_mesh", "Start/Mesh"}}}},
         {"children",
          {{{"name", "Skeleton"},
            {"position", {1, 0.5, -3}},
            {"components", {{{"type", "SkinBones"}}, {{"type", "Animator"}}}}},
           {{"name", "Mesh"}}}}},
        {{"name", "Player"}, {"components", {{{"type", "StandInPlayer"}}}}},
        {{"name", "Camera"}, {"components", {{{"type", "StandInCamera"}}}}},
        {{"name", "Canvas"}, {"components", {{{"type", "StandInCanvas"}}}}},
    });
}

class LevelFlowRun {
public:
    /// Scene 0 is an empty boot scene; scenes 1..`levels` are levels built from the base objects
    /// plus `extra(level)`.
    explicit LevelFlowRun(int levels = 2, const std::function<Json(int level)>& extra = {}) {
        RegisterStandIns();
        const auto content = m_folder.Path() / "content";
        Json list = Json::array({"Boot.json"});
        WriteJson(content / "scenes" / "Boot.json", Json{{"objects", Json::array()}});
        for (int level = 1; level <= levels; ++level) {
            Json objects = BaseLevelObjects();
            if (extra)
                for (const Json& o : extra(level))
                    objects.push_back(o);
            const std::string file = "Level" + std::to_string(level) + ".json";
            list.push_back(file);
            WriteJson(content / "scenes" / file, Json{{"objects", objects}});
        }
        WriteJson(content / "scenes" / "index.json", Json{{"scenes", list}});
        WriteJson(content / "animations" / "Pose.json",
                  Json{{"length", 1.0}, {"tracks", {{{"bone", "Skeleton"}, {"rotation", {{0, 0, 0, 0}}}}}}});
        WriteJson(content / "templates" / "FinishChar.json", Json::parse(R"({"object": {
            "name": "FinishDance",
            "components": [{"type": "FinishChar", "m_bones": "Skeleton#SkinBones",
                            "m_animator": "Skeleton#Animator"}],
            "children": [{"name": "Skeleton", "active": false,
                          "components": [{"type": "SkinBones"}, {"type": "Animator"}]}]}})"));
        std::filesystem::create_directories(DataDir());
    }

    ~LevelFlowRun() {
        m_app.reset();
        Services::Clear();
        GameHooks::autoShowInterstitial = nullptr;
        StandInCalls().clear();
    }

    /// Starts a fresh run (a new process over the same saved data) in scene `scene`, with the
    /// physics module when `withPhysics`.
    App& Start(int scene, bool withPhysics = false) {
        m_app.reset();
        Services::Clear();
        StandInCalls().clear();
        InstallSavedData(DataDir());
        InstallClocks(DataDir());
        analytics = Services::Set<EngineAnalyticsSink>(std::make_unique<RecordingAnalytics>());
        interstitials.clear();
        GameHooks::autoShowInterstitial = [this](int level) { interstitials.push_back(level); };

        AppConfig config;
        config.contentDir = m_folder.Path() / "content";
        config.dataDir = DataDir();
        config.frameTime = 0.02;
        config.startScene = scene;
        config.traceFile = TraceFile();
        m_app = std::make_unique<App>(config);
        if (withPhysics) m_app->AddModule(std::make_unique<PhysicsModule>());
        EXPECT_TRUE(m_app->Start());
        Frames(1);
        return *m_app;
    }

    App& app() { return *m_app; }
    GameManager& manager() {
        EXPECT_TRUE(GameManager::Instance) << "no level state manager in the running scene";
        return *GameManager::Instance;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_app->Frame(0.02);
    }
    std::filesystem::path DataDir() const { return m_folder.Path() / "data"; }
    std::filesystem::path TraceFile() const { return m_folder.Path() / "trace.jsonl"; }
    /// The trace lines of one kind written so far in this run.
    std::vector<Json> TraceLines(std::string_view kind) const { return OfKind(ReadTrace(TraceFile()), kind); }

    RecordingAnalytics* analytics = nullptr;
    std::vector<int> interstitials;

private:
    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
};

}  // namespace vx::test_support
