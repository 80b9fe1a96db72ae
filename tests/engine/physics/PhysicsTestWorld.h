#pragma once
// A small physics world for tests: a scratch content folder with one scene (empty unless given),
// an App with the physics module, helpers to place boxes, spheres and capsules, and a recorder
// component that logs the contact callbacks it hears.

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace vx::test_support {

/// Logs every contact callback as "enter:Other", "stay:Other", "exit:Other" (collisions) or
/// "tenter:Other", ... (triggers), with the other side's collider object name.
class ContactRecorder final : public Component {
public:
    std::vector<std::string> events;
    std::vector<Collision> enters;

    void OnCollisionEnter(const Collision& c) override {
        events.push_back("enter:" + c.collider->gameObject().name());
        enters.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override {
        events.push_back("stay:" + c.collider->gameObject().name());
    }
    void OnCollisionExit(const Collision& c) override {
        events.push_back("exit:" + c.collider->gameObject().name());
    }
    void OnTriggerEnter(Collider& o) override { events.push_back("tenter:" + o.gameObject().name()); }
    void OnTriggerStay(Collider& o) override { events.push_back("tstay:" + o.gameObject().name()); }
    void OnTriggerExit(Collider& o) override { events.push_back("texit:" + o.gameObject().name()); }

    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : events)
            n += e == event ? 1 : 0;
        return n;
    }
};

class PhysicsTestWorld {
public:
    explicit PhysicsTestWorld(const std::string& sceneJson = R"({"objects": []})") {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("vx-physics-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path / "scenes");
        std::ofstream(m_path / "scenes/index.json") << R"({"scenes": ["Test.json"]})";
        std::ofstream(m_path / "scenes/Test.json") << sceneJson;
        AppConfig config;
        config.contentDir = m_path;
        config.dataDir = m_path / "data";
        config.frameTime = 0.02;  // one physics step per frame
        m_app = std::make_unique<App>(config);
        m_physics = m_app->AddModule(std::make_unique<PhysicsModule>());
        m_app->Start();
    }
    ~PhysicsTestWorld() {
        m_app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PhysicsTestWorld(const PhysicsTestWorld&) = delete;
    PhysicsTestWorld& operator=(const PhysicsTestWorld&) = delete;

    App& app() { return *m_app; }
    World& world() { return m_app->world(); }
    PhysicsModule& physics() { return *m_physics; }

    GameObject* Object(const std::string& name, const Vec3& position, GameObject* parent = nullptr) {
        GameObject* go = world().CreateObject(name, parent);
        go->transform().SetPosition(position);
        return go;
    }
    /// A static box (no body).
    GameObject* StaticBox(const std::string& name, const Vec3& position, const Vec3& size) {
        GameObject* go = Object(name, position);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    /// A dynamic box of mass 1; `rb` receives its body.
    GameObject* DynamicBox(const std::string& name, const Vec3& position, const Vec3& size,
                           Rigidbody** rb = nullptr) {
        GameObject* go = Object(name, position);
        go->AddComponent<BoxCollider>()->SetSize(size);
        Rigidbody* body = go->AddComponent<Rigidbody>();
        if (rb) *rb = body;
        return go;
    }
    GameObject* DynamicSphere(const std::string& name, const Vec3& position, float radius,
                              Rigidbody** rb = nullptr) {
        GameObject* go = Object(name, position);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        Rigidbody* body = go->AddComponent<Rigidbody>();
        if (rb) *rb = body;
        return go;
    }

    /// Runs `count` physics steps (one frame each).
    void Steps(int count) { m_app->RunFor(count * 0.02); }

private:
    std::filesystem::path m_path;
    std::unique_ptr<App> m_app;
    PhysicsModule* m_physics = nullptr;
};

}  // namespace vx::test_support
