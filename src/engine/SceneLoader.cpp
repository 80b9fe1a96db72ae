/*
 * Turns scene and template JSON into objects in a World. LoadScene and Build each make two passes
 * with a LoadContext of their own: BuildObject creates the tree depth-first and fills in fields,
 * then ResolveDeferred connects the references put off until their targets exist. A template named
 * inside a file goes back through Build, so templates nest with separate path scopes. Errors from
 * field readers become SceneErrors that name the file, object and field, and a failed load
 * destroys the roots it had built.
 */
#include "engine/SceneLoader.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <typeindex>

#include "engine/GameObject.h"
#include "engine/JsonParse.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace vx {

namespace {

// Created on first use, so RegisterExtension also works from static initialisers of other source
// files, whatever order they run in.
std::map<std::string, SceneLoader::Extension>& Extensions() {
    static std::map<std::string, SceneLoader::Extension> extensions;
    return extensions;
}

std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}

// Apart from extension keys, BuildObject rejects every key not listed here, so a newly supported
// key must be added too.
const std::set<std::string> c_objectKeys = {"name",       "tag",      "layer",      "active",
                                            "persistent", "position", "rotation",   "scale",
                                            "template",   "set",      "components", "children"};

Json ReadSceneJson(const std::filesystem::path& file, const std::string& shownName) {
    std::string error;
    std::optional<Json> doc = SceneLoader::ReadJsonFile(file.string(), shownName, &error);
    if (!doc) throw SceneError(error);
    return std::move(*doc);
}

void ApplyTransformKeys(GameObject& go, const Json& obj, LoadContext& ctx) {
    // A missing key leaves the value alone, so an instance keeps its template's position, rotation
    // or scale unless it gives its own.
    auto read = [&](const char* key, auto apply) {
        if (!obj.contains(key)) return;
        ctx.field = key;
        try {
            apply(ReadVector<3>(obj[key]));
        } catch (const FieldError& e) {
            ctx.Fail(e.what());
        }
    };
    read("position", [&](Vec3 v) { go.transform().SetLocalPosition(v); });
    read("rotation", [&](Vec3 v) { go.transform().SetLocalEulerAngles(v); });
    read("scale", [&](Vec3 v) { go.transform().SetLocalScale(v); });
}

// Runs on new objects and on finished template instances alike. Only keys that are present take
// effect, so a tag, layer or active state on an instance replaces the template's.
void ApplyHeaderKeys(GameObject& go, const Json& obj, LoadContext& ctx) {
    if (obj.contains("tag")) {
        ctx.field = "tag";
        if (!obj["tag"].is_string()) ctx.Fail("expected a text");
        go.SetTag(obj["tag"].get<std::string>());
    }
    if (obj.contains("layer")) {
        ctx.field = "layer";
        if (!obj["layer"].is_number_integer()) ctx.Fail("expected an integer");
        int layer = obj["layer"].get<int>();
        if (layer < 0 || layer > 31) ctx.Fail("layers are 0 to 31");
        go.SetLayer(layer);
    }
    if (obj.contains("active")) {
        ctx.field = "active";
        if (!obj["active"].is_boolean()) ctx.Fail("expected true or false");
        go.SetActive(obj["active"].get<bool>());
    }
    if (obj.contains("persistent")) {
        ctx.field = "persistent";
        if (!obj["persistent"].is_boolean()) ctx.Fail("expected true or false");
        if (obj["persistent"].get<bool>()) {
            if (go.parentObject()) ctx.Fail("only root objects can survive scene loads");
            go.DontDestroyOnLoad();
        }
    }
    ApplyTransformKeys(go, obj, ctx);
}

void AddComponents(GameObject& go, const Json& obj, LoadContext& ctx) {
    if (!obj.contains("components")) return;
    ctx.field = "components";
    const Json& list = obj["components"];
    if (!list.is_array()) ctx.Fail("expected an array of components");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        ctx.field = "components[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            ctx.Fail("a component needs \"type\": \"TypeName\"");
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* info = Registry::Find(typeName);
        if (!info) ctx.Fail("unknown component type '" + typeName + "'");
        if (!info->create) ctx.Fail("component type '" + typeName + "' cannot be created from a file");
        // Attached before its fields are read, because the readers write straight into the
        // component and reference readers keep the field's address until ResolveDeferred.
        Component* component = go.AttachComponent(info->create());
        for (auto& [key, value] : c.items()) {
            if (key == "type") continue;
            ctx.field = typeName + "." + key;
            const FieldInfo* field = info->FindField(key);
            if (!field) ctx.Fail("unknown field");
            try {
                field->read(component, value, ctx);
            } catch (const FieldError& e) {
                ctx.Fail(e.what());
            }
        }
    }
}

GameObject* BuildObject(World& world, const Json& obj, GameObject* parent, LoadContext& ctx);

/// A template instance's "set": {"Path#Type": {field: value}} gives fields of the template's
/// components new values. The path starts at the instance ("" or "." is the instance itself);
/// reference values are read in the scope of the file that holds the instance.
void ApplyOverrides(GameObject& go, const Json& obj, LoadContext& ctx) {
    if (!obj.contains("set")) return;
    ctx.field = "set";
    const Json& set = obj["set"];
    if (!obj.contains("template")) ctx.Fail("only an object built from a template has fields to set");
    if (!set.is_object()) ctx.Fail("expected {\"Path#Type\": {\"field\": value}}");
    for (auto& [key, fields] : set.items()) {
        ctx.field = "set." + key;
        size_t hash = key.find('#');
        if (hash == std::string::npos)
            ctx.Fail("name the component as \"Path#Type\" (\"#Type\" on the instance)");
        // For "Arm/Hand#Coin" the path is "Arm/Hand" and the type "Coin"; "#Coin" gives an empty
        // path, which stays on the instance.
        std::string path = key.substr(0, hash), typeName = key.substr(hash + 1);
        if (path.rfind("./", 0) == 0) path = path.substr(2);
        GameObject* target = &go;
        if (!path.empty() && path != ".") {
            Transform* t = go.transform().Find(path);
            if (!t) ctx.Fail("the template has no object at path '" + path + "'");
            target = &t->gameObject();
        }
        Component* component = nullptr;
        for (auto& c : target->components())
            if (Registry::IsOfType(*c, typeName)) {
                component = c.get();
                break;
            }
        if (!component) ctx.Fail("the template's object has no component '" + typeName + "'");
        if (!fields.is_object()) ctx.Fail("expected {\"field\": value}");
        // Looked up by dynamic type, not by typeName: IsOfType also accepts derived types, so the
        // key may name a base while the fields belong to the derived type.
        const TypeInfo* info = Registry::Find(std::type_index(typeid(*component)));
        for (auto& [name, value] : fields.items()) {
            ctx.field = "set." + key + "." + name;
            const FieldInfo* field = info ? info->FindField(name) : nullptr;
            if (!field) ctx.Fail("unknown field");
            try {
                field->read(component, value, ctx);
            } catch (const FieldError& e) {
                ctx.Fail(e.what());
            }
        }
    }
}

void BuildChildren(World& world, GameObject& go, const Json& obj, LoadContext& ctx) {
    if (!obj.contains("children")) return;
    ctx.field = "children";
    const Json& children = obj["children"];
    if (!children.is_array()) ctx.Fail("expected an array of objects");
    std::string path = ctx.objectPath;
    for (const Json& child : children) {
        BuildObject(world, child, &go, ctx);
        ctx.objectPath = path;
    }
}

// Runs once the file's whole tree exists, so a path may point to an object listed later. The
// setters write through references to component fields, so those components must stay alive at the
// same address until then.
void ResolveDeferred(LoadContext& ctx) {
    for (auto& d : ctx.deferred) {
        std::string path = d.path;
        std::string type;
        if (size_t hash = path.find('#'); hash != std::string::npos) {
            type = path.substr(hash + 1);
            path = path.substr(0, hash);
        }
        // Puts back the place where the reference was read, so an error names the object holding
        // it rather than the last one built.
        ctx.objectPath = d.objectPath;
        ctx.field = d.field;
        GameObject* target = ctx.Resolve(path);
        if (!target) ctx.Fail("no object at path '" + d.path + "'");
        try {
            d.set(target, type);
        } catch (const FieldError& e) {
            ctx.Fail(e.what());
        }
    }
    ctx.deferred.clear();
}

// Builds one object with its subtree, or throws. A new root joins ctx.roots right after creation,
// so the caller's catch block can destroy it if a later step fails. ctx.objectPath grows during
// the build and is put back before returning: under "Door", the child "Handle" is "Door/Handle".
GameObject* BuildObject(World& world, const Json& obj, GameObject* parent, LoadContext& ctx) {
    std::string parentPath = ctx.objectPath;
    ctx.field.clear();
    if (!obj.is_object()) ctx.Fail("expected an object");
    if (!obj.contains("name") || !obj["name"].is_string()) ctx.Fail("an object needs \"name\"");
    std::string name = obj["name"].get<std::string>();
    // Paths are split at '/' and '#', so a reference or override could not reach a name containing
    // either.
    if (name.empty() || name.find('/') != std::string::npos || name.find('#') != std::string::npos)
        ctx.Fail("object names are non-empty and contain no '/' or '#'");
    ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;

    GameObject* go = nullptr;
    if (obj.contains("template")) {
        ctx.field = "template";
        if (!obj["template"].is_string()) ctx.Fail("expected a content path");
        std::string error;
        std::string rel = obj["template"].get<std::string>();
        std::shared_ptr<const Template> tmpl;
        try {
            tmpl = Template::LoadAsset(ContentPath(ctx, rel), &error);
        } catch (const FieldError& e) {
            ctx.Fail(e.what());
        }
        if (!tmpl) ctx.Fail("cannot load template '" + rel + "': " + error);
        // Build resolves the template's own references before it returns, so a reference given
        // under "set", resolved later with the outer file, replaces the template's.
        go = SceneLoader::Build(world, *tmpl, parent, ctx);
        // Replaces the name the template gave its root. Paths inside the template do not contain
        // that name, so they are not affected.
        go->SetName(name);
    } else {
        go = world.CreateObject(name, parent);
    }
    // Reference paths start at the scene's roots, or at the template's one root.
    if (parent == nullptr && (!ctx.templateScope || ctx.roots.empty())) ctx.roots.push_back(go);

    for (auto& [key, value] : obj.items()) {
        if (c_objectKeys.count(key) || Extensions().count(key)) continue;
        ctx.field = key;
        ctx.Fail("unknown key");
    }
    ApplyHeaderKeys(*go, obj, ctx);
    ApplyOverrides(*go, obj, ctx);
    AddComponents(*go, obj, ctx);
    // The map is sorted, so extensions run in key order, not file order. They see the object's
    // components but not yet the children listed in this entry.
    for (auto& [key, ext] : Extensions()) {
        if (!obj.contains(key)) continue;
        ctx.field = key;
        try {
            ext(*go, obj[key], ctx);
        } catch (const FieldError& e) {
            ctx.Fail(e.what());
        }
    }
    BuildChildren(world, *go, obj, ctx);
    ctx.objectPath = parentPath;
    return go;
}

}  // namespace

// Always throws, which the checks above rely on to go no further. Empty parts are left out; a full
// message reads "a.json: object 'Door/Handle': field 'scale': expected an array of 3 numbers".
void LoadContext::Fail(const std::string& message) const {
    std::string where = file;
    if (!objectPath.empty()) where += ": object '" + objectPath + "'";
    if (!field.empty()) where += ": field '" + field + "'";
    throw SceneError(where + ": " + message);
}

// Returns null when nothing matches. In a template, paths start below its single root, and "" or
// "." is the root itself; in a scene, the first part must be a root's name.
GameObject* LoadContext::Resolve(const std::string& path) const {
    if (roots.empty()) return nullptr;
    if (templateScope) {
        if (path.empty() || path == ".") return roots.front();
        std::string rest = path.rfind("./", 0) == 0 ? path.substr(2) : path;
        Transform* t = roots.front()->transform().Find(rest);
        return t ? &t->gameObject() : nullptr;
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string::npos) return r;
        // Roots may share a name, so a miss below one goes on to the next: with two roots "Door",
        // "Door/Handle" finds the first that has a Handle.
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// Keeps each loaded template for the life of the process, so later edits to the file are not seen.
// The cache key is the path exactly as given. Failures are not cached, so the next call tries the
// file again.
std::shared_ptr<const Template> Template::LoadAsset(const std::string& file, std::string* error) {
    static std::map<std::string, std::shared_ptr<const Template>> cache;
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    auto tmpl = std::make_shared<Template>();
    tmpl->file = file;
    std::error_code ec;
    auto rel = std::filesystem::relative(file, SceneLoader::ContentRoot(), ec);
    tmpl->path = ec || rel.empty() ? file : rel.generic_string();
    try {
        Json doc = ReadSceneJson(file, tmpl->path);
        if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object()) {
            if (error) *error = tmpl->path + ": a template file is {\"object\": {...}}";
            return nullptr;
        }
        tmpl->object = std::move(doc["object"]);
    } catch (const SceneError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    cache[file] = tmpl;
    return tmpl;
}

void SceneLoader::RegisterExtension(std::string key, Extension extension) {
    Extensions()[std::move(key)] = std::move(extension);
}

const std::filesystem::path& SceneLoader::ContentRoot() {
    return Root();
}
void SceneLoader::SetContentRoot(std::filesystem::path root) {
    Root() = std::move(root);
}

std::string SceneLoader::ShownName(const std::string& file) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, ContentRoot(), ec);
    // A file outside the root keeps its given name instead of showing as a "../" path. With root
    // "content", "content/ui/menu.json" becomes "ui/menu.json".
    return ec || rel.empty() || rel.native().starts_with("..") ? file : rel.generic_string();
}

std::optional<Json> SceneLoader::ReadJsonFile(const std::string& file, const std::string& shown,
                                              std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = shown + ": cannot open the file";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string reason;
    std::optional<Json> doc = ParseJson(text.str(), &reason);
    if (!doc && error) *error = shown + ": not valid JSON: " + reason;
    return doc;
}

// The document's outline is checked before the world is touched. The returned roots have their
// references resolved, but World::Awaken is not called here, unlike in Instantiate.
std::vector<GameObject*> SceneLoader::LoadScene(World& world, const std::filesystem::path& contentRoot,
                                                const std::string& relativeFile) {
    LoadContext ctx;
    ctx.file = relativeFile;
    ctx.contentRoot = contentRoot;
    Json doc = ReadSceneJson(contentRoot / relativeFile, relativeFile);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw SceneError(relativeFile + ": a scene file is {\"objects\": [...]}");
    for (auto& [key, v] : doc.items())
        if (key != "objects" && key != "comment")
            throw SceneError(relativeFile + ": unknown key '" + key + "'");
    try {
        for (const Json& obj : doc["objects"])
            BuildObject(world, obj, nullptr, ctx);
        ResolveDeferred(ctx);
    } catch (...) {
        // Destroys the roots built so far, so a failed load does not leave them behind, then
        // passes the same exception on.
        for (GameObject* r : ctx.roots)
            world.DestroyImmediate(r);
        throw;
    }
    return ctx.roots;
}

GameObject* SceneLoader::Build(World& world, const Template& tmpl, GameObject* parent, LoadContext& outer) {
    LoadContext ctx;
    ctx.file = tmpl.path;
    ctx.contentRoot = outer.contentRoot.empty() ? ContentRoot() : outer.contentRoot;
    ctx.templateScope = true;
    GameObject* root = nullptr;
    try {
        // Built without a parent even when one is given, so that BuildObject records it in
        // ctx.roots for the catch block; it is attached once everything has succeeded.
        root = BuildObject(world, tmpl.object, nullptr, ctx);
        ResolveDeferred(ctx);
    } catch (...) {
        if (!ctx.roots.empty()) world.DestroyImmediate(ctx.roots.front());
        throw;
    }
    if (parent) root->transform().SetParent(&parent->transform(), false);
    return root;
}

GameObject* SceneLoader::Instantiate(World& world, const Template& tmpl, GameObject* parent) {
    LoadContext outer;
    outer.contentRoot = ContentRoot();
    GameObject* root = Build(world, tmpl, parent, outer);
    // Comes last, so components awaken with fields set, references resolved and the parent in
    // place.
    world.Awaken(*root);
    return root;
}

}  // namespace vx
