#pragma once
// Builds game objects from the JSON of scene and template files.
//
// A scene file is {"objects": [OBJECT, ...]}; a template file is {"object": OBJECT}. An OBJECT:
//
//   {"name": "Coin", "tag": "Untagged", "layer": 0, "active": true, "persistent": false,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z]   (local),
//    "template": "templates/Coin.json"   (optional: build the template's object here instead,
//                                         with the name, transform, tag, layer, active of this entry),
//    "set": {"#Light": {"m_preset": 2}, "Lid#Text": {"text": "Hi"}}   (with "template": new values
//                                         for fields of the template's components, by path and type),
//    "components": [{"type": "Coin", "m_rotateSpeed": 90}, ...],
//    "children": [OBJECT, ...]}
//
// Further keys may be claimed by object extensions (a figure definition that builds a ragdoll
// below the object, say). Reference fields name objects by path: in a scene from a root
// ("Player/Pelvis"), in a template from the template's root ("." is the root itself); a
// component is picked with "#Type" ("Player/Pelvis#Rigidbody"). Every problem is a SceneError
// whose message names the file, the object path and the field.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx {

class GameObject;
class World;
using Json = nlohmann::json;

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A template ("prefab") file, parsed once; instantiated by SceneLoader::Instantiate.
struct Template {
    std::string path;  // content-relative, for messages
    std::filesystem::path file;
    Json object;
    static std::shared_ptr<const Template> LoadAsset(const std::string& file, std::string* error);
};

/// State of one file being loaded; reached by field codecs.
class LoadContext {
public:
    std::string file;  // content-relative name, for messages
    std::string objectPath;
    std::string field;
    std::filesystem::path contentRoot;
    /// Where reference paths start: the scene's roots, or the template's root.
    std::vector<GameObject*> roots;
    bool templateScope = false;
    struct Deferred {
        std::string path, file, objectPath, field;
        std::function<void(GameObject*, const std::string&)> set;
    };
    std::vector<Deferred> deferred;

    [[noreturn]] void Fail(const std::string& message) const;
    GameObject* Resolve(const std::string& path) const;
};

class SceneLoader {
public:
    /// An extension builds what its key describes below `object` (before references resolve).
    using Extension = std::function<void(GameObject& object, const Json& value, LoadContext& ctx)>;
    static void RegisterExtension(std::string key, Extension extension);

    /// Builds the scene's objects in `world` (no hooks run); returns its roots. The caller runs
    /// World::Awaken on them. Throws SceneError; on error nothing of the file stays in the world.
    static std::vector<GameObject*> LoadScene(World& world, const std::filesystem::path& contentRoot,
                                              const std::string& relativeFile);
    /// Builds a template's object under `parent` (or as a root) and awakens it.
    static GameObject* Instantiate(World& world, const Template& tmpl, GameObject* parent = nullptr);
    /// As Instantiate, but without awakening (for building inside a loading file).
    static GameObject* Build(World& world, const Template& tmpl, GameObject* parent, LoadContext& outer);

    /// The content root that relative asset paths use during the current run.
    static const std::filesystem::path& ContentRoot();
    static void SetContentRoot(std::filesystem::path root);

    /// How messages name a content file: relative to the content root when it lies below it
    /// ("figures/Player.json"), else as given.
    static std::string ShownName(const std::string& file);
    /// Reads one JSON content file. On failure returns nullopt and sets `error` (when given) to a
    /// line that names the file as `shown`: "<shown>: cannot open the file" or
    /// "<shown>: not valid JSON: <reason>".
    static std::optional<Json> ReadJsonFile(const std::string& file, const std::string& shown,
                                            std::string* error);
};

}  // namespace vx
