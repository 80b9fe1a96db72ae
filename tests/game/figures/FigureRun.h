#pragma once
// A small level for the figure tests: a floor, the level state manager, the start pose holder,
// the player's figure with three skins, the follow camera, a trampoline and a finish, and (on
// request) the rival with two skins and one steering zone. The run has physics, touch input with
// gestures and a real saved-data store in a scratch folder; the content copies the game's
// figures, animations and templates.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/SaveData.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/PhysicsModule.h"
#include "game/AiController.h"
#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/PlayerController.h"
#include "platform/KeyValueStore.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "platform/SqliteKeyValueStore.h"
#include "support/ContentFolder.h"

namespace vx::test_support {

struct FigureRunOptions {
    /// Tag of the floor the figures stand on ("NoJump": it never counts as ground).
    std::string floorTag = "Untagged";
    bool rival = false;
    /// The rival runs a race (RivalRace beside its controller, with its template's bonus).
    bool rivalRace = false;
    /// The player's figure carries the safety net that puts it back when it falls off.
    bool safetyNet = false;
    /// Keys stored before the run starts.
    nlohmann::json saved = nlohmann::json::object();
    /// Objects in place of the default floor (null: the floor from x = -40 to 20).
    nlohmann::json ground = nullptr;
    /// Further scene objects.
    nlohmann::json extra = nlohmann::json::array();
    /// Field values of the follow camera beyond the run's own (offsets and base orientation).
    nlohmann::json camera = nlohmann::json::object();
    /// Where along the course the finish trigger stands.
    float finishX = -30.0f;
};

class FigureRun {
public:
    using Json = nlohmann::json;

    explicit FigureRun(const FigureRunOptions& options = {}) {
        const auto content = m_folder.Path() / "content";
        for (const char* folder : {"figures", "animations", "templates"})
            CopyShippedFolder(content, folder);
        WriteJson(content / "scenes" / "index.json", Json{{"scenes", {"Test.json"}}}, 1);
        WriteJson(content / "scenes" / "Test.json", Json{{"objects", Objects(options)}}, 1);

        std::string error;
        auto store = SqliteKeyValueStore::Open(m_folder.Path() / "saved.db", &error);
        EXPECT_TRUE(store) << error;
        Services::Set<KeyValueStore>(std::move(store));
        for (const auto& [key, value] : options.saved.items()) {
            if (value.is_number_integer()) SaveData::SetParam(key, value.get<int>());
            if (value.is_number_float()) SaveData::SetParam(key, value.get<float>());
        }

        AppConfig config;
        config.contentDir = content;
        config.dataDir = m_folder.Path() / "data";
        config.frameTime = 0.02;
        m_app = std::make_unique<App>(config);
        m_app->AddModule(std::make_unique<PhysicsModule>());
        auto input = std::make_unique<InputModule>();
        m_input = input.get();
        m_app->AddModule(std::move(input));
        EXPECT_TRUE(m_app->Start());
        Seconds(0.04);  // the bodies enter the simulation
    }

    ~FigureRun() {
        m_app.reset();
        Services::Clear();
    }

    void Seconds(double seconds) { m_app->RunFor(seconds); }
    App& app() { return *m_app; }
    InputModule& input() { return *m_input; }
    GameManager& manager() { return *GameManager::Instance; }
    PlayerController& player() { return *PlayerController::Instance; }
    CameraController& camera() { return *CameraController::Instance; }
    AiController& rival() { return *AiController::Instance; }
    /// An object by its path from a root, inactive ones included.
    GameObject& Find(const std::string& path) {
        const size_t slash = path.find('/');
        GameObject* object = m_app->world().Find(path.substr(0, slash));
        if (object && slash != std::string::npos) {
            Transform* below = object->transform().Find(path.substr(slash + 1));
            object = below ? &below->gameObject() : nullptr;
        }
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    Rigidbody& Body(const std::string& bonePath) { return *Find(bonePath).GetComponent<Rigidbody>(); }

    /// The bone paths of a figure built below `owner`.
    static Json Bones(const std::string& owner) {
        const std::string h = owner + "/root/hips", s = h + "/spine2";
        return {{"root", owner + "/root"},
                {"hips", h},
                {"spine2", s},
                {"shoulderL", s + "/shoulderL"},
                {"elbowL", s + "/shoulderL/elbowL"},
                {"shoulderR", s + "/shoulderR"},
                {"elbowR", s + "/shoulderR/elbowR"},
                {"head", s + "/head"},
                {"upperLegL", h + "/upperLegL"},
                {"lowerLegL", h + "/upperLegL/lowerLegL"},
                {"upperLegR", h + "/upperLegR"},
                {"lowerLegR", h + "/upperLegR/lowerLegR"}};
    }

private:
    static Json Figure(const std::string& owner, const std::string& controller, const std::string& tag,
                       const Json& relay, int skins, const Json& position,
                       const Json& extraComponents = Json::array()) {
        Json skinObjects = Json::array(), skinPaths = Json::array();
        for (int i = 0; i < skins; ++i) {
            const std::string name = "Skin" + std::to_string(i), path = owner + "/Skins/" + name;
            skinObjects.push_back({{"name", name},
                                   {"figure", {{"definition", "figures/ragdoll.json"}, {"physics", false}}},
                                   {"components",
                                    {{{"type", "SkinBones"}, {"m_bones", Bones(path)}},
                                     {{"type", "BonesContainer"}, {"m_bonesRoot", path + "#SkinBones"}}}}});
            skinPaths.push_back(path);
        }
        Json components = {{{"type", controller},
                            {"m_pelvisRigidbody", owner + "/Ragdoll/root/hips#Rigidbody"},
                            {"m_spineRigidbody", owner + "/Ragdoll/root/hips/spine2#Rigidbody"},
                            {"m_mainRoot", Bones(owner + "/Ragdoll")},
                            {"m_skins", skinPaths}}};
        for (const Json& extra : extraComponents)
            components.push_back(extra);
        return {{"name", owner},
                {"position", position},
                {"components", components},
                {"children",
                 {{{"name", "Ragdoll"},
                   {"figure",
                    {{"definition", "figures/ragdoll.json"}, {"tag", tag}, {"bodyComponents", {relay}}}}},
                  {{"name", "Skins"}, {"children", skinObjects}}}}};
    }

    static Json CameraFields(const FigureRunOptions& options) {
        Json fields = {{"type", "CameraController"},
                       {"m_cameraOffset", {-0.2, 0.1, 10}},
                       {"m_cameraOffsetOnFinish", {0, 1.5, 5}},
                       {"m_camRoration", {8, 180, 0}}};
        fields.update(options.camera);
        return fields;
    }

    static Json Objects(const FigureRunOptions& options) {
        Json objects = Json::array({
            {{"name", "Manager"}, {"components", {{{"type", "GameManager"}}}}},
            {{"name", "Assets"},
             {"components",
              {{{"type", "AssetContainer"},
                {"finishChar", "templates/FinishChar.json"},
                {"startAnimation", {"animations/idle_breathe.json"}},
                {"finishAnimation", {"animations/finish_wave.json"}}}}}},
            {{"name", "Start"},
             {"components",
              {{{"type", "StartChar"},
                {"m_bones", "Start/Skeleton#SkinBones"},
                {"m_animator", "Start/Skeleton#Animator"},
                {"m_mesh", "Start/Mesh"}}}},
             {"children",
              {{{"name", "Skeleton"},
                {"position", {0, 0, 0.5}},
                {"figure", {{"definition", "figures/ragdoll.json"}, {"physics", false}}},
                {"components",
                 {{{"type", "SkinBones"}, {"m_bones", Bones("Start/Skeleton")}}, {{"type", "Animator"}}}}},
               {{"name", "Mesh"}}}}},
            Figure("Player", "PlayerController", "Player", {{"type", "CollosionDetection"}}, 3, {0, 0, 0},
                   options.safetyNet ? Json::array({{{"type", "CourseSafetyNet"}}}) : Json::array()),
            {{"name", "Camera"},
             {"position", {0, 4, 10}},
             {"components", {{{"type", "Camera"}, {"fieldOfView", 50}}, CameraFields(options)}}},
            {{"name", "Trampoline"},
             {"tag", "Batut"},
             {"position", {30, 0, 0}},
             {"components", {{{"type", "BoxCollider"}, {"size", {2, 0.2, 4}}}}}},
            {{"name", "Finish"},
             {"position", {options.finishX, 0, 0}},
             {"components",
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 3, 4}}, {"center", {0, 1.5, 0}}},
               {{"type", "FinishController"}}}}},
        });
        // The ground goes where the floor always stood in the list, after the camera.
        const Json ground =
            options.ground.is_null()
                ? Json::array({{{"name", "Floor"},
                                {"tag", options.floorTag},
                                {"position", {-10, -0.5, 0}},
                                {"components", {{{"type", "BoxCollider"}, {"size", {60, 1, 8}}}}}}})
                : options.ground;
        objects.insert(objects.begin() + 6, ground.begin(), ground.end());
        for (const Json& object : options.extra)
            objects.push_back(object);
        if (options.rival) {
            objects.push_back(Figure(
                "Rival", "AiController", "AI",
                {{"type", "AiCollosionDetection"}, {"m_aiController", "Rival#AiController"}}, 2, {3, 0, -1.5},
                options.rivalRace ? Json::array({{{"type", "RivalRace"}}}) : Json::array()));
            objects.push_back({{"name", "Zone"},
                               {"position", {30, 5, 0}},
                               {"components",
                                {{{"type", "BoxCollider"}, {"isTrigger", true}},
                                 {{"type", "AiTrigger"}, {"m_jumpVector", {3, 4}}}}}});
        }
        return objects;
    }

    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
    InputModule* m_input = nullptr;
};

/// A piece of ground that, once armed, takes itself out of the course while a resting figure is
/// still reported on it, so its contacts end after the other pieces' continuing contacts of
/// that physics step.
class CrumblingGround final : public Component {
public:
    void OnCollisionStay(const Collision&) override {
        if (s_armed) gameObject().SetActive(false);
    }
    static inline bool s_armed = false;
};
inline const bool s_crumblingRegistered = Registry::Type<CrumblingGround>("CrumblingGround").Done();

/// Two vectors agree within `tolerance` in every component.
inline ::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vec3(tolerance))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

}  // namespace vx::test_support
