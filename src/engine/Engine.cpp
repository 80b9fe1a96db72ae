/*
 * Free functions through which game code reaches the current run. Destruction takes the world from
 * the object itself, while Instantiate and the data path go through the current App.
 */
#include "engine/Engine.h"

#include "engine/Assert.h"

namespace vx {

World& CurrentWorld() {
    App* app = App::Current();
    VX_ASSERT(app, "no app is running");
    return app->world();
}

void Destroy(GameObject* object, float delaySeconds) {
    // Null is ignored, so callers need not test first.
    if (object) object->world().Destroy(object, delaySeconds);
}

void Destroy(Component* component) {
    if (component) component->gameObject().world().Destroy(component);
}

void DestroyImmediate(GameObject* object) {
    if (object) object->world().DestroyImmediate(object);
}

GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
    World& world = CurrentWorld();
    LoadContext outer;
    outer.contentRoot = SceneLoader::ContentRoot();
    GameObject* root = nullptr;
    try {
        root = SceneLoader::Build(world, tmpl, parent ? &parent->gameObject() : nullptr, outer);
    } catch (const SceneError& e) {
        Debug::LogError(std::string("cannot instantiate ") + tmpl.path + ": " + e.what());
        // A failed build ends here, before anything is posed or awakened.
        return nullptr;
    }
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    // Awakening comes last so that Awake already sees the final world position and rotation, which
    // are set after parenting.
    world.Awaken(*root);
    return root;
}

std::filesystem::path persistentDataPath() {
    App* app = App::Current();
    // With no run in progress the path is empty.
    return app ? app->config().dataDir : std::filesystem::path();
}

}  // namespace vx
