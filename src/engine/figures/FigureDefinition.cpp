/*
 * Turns figure and skin JSON into immutable shared objects, and works out how a bone looks when a
 * skin is laid over it. LoadAsset reads a file and hands the document to FromJson, which walks it
 * through small field readers that check each value as they fetch it. A reader that meets bad data
 * throws through Fail, and FromJson catches this at the top, so callers see a null pointer and a
 * message, not a half-filled object. Each class has a cache of its successful loads, shared by
 * every caller. Dress needs both results: the definition's bone supplies the base mesh and the
 * skin overrides it.
 */
#include "engine/figures/FigureDefinition.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

#include "engine/Registry.h"
#include "engine/SceneLoader.h"

namespace vx {

namespace {

using Json = nlohmann::json;

/// A problem in a figure or skin file; `where` grows as the reader goes deeper.
struct DefinitionError {
    // The complete text for the caller, path prefix included; FromJson copies it to its error
    // argument unchanged.
    std::string message;
};

// Leaves the reader from any depth. Each level passes a longer prefix, so a bad hinge limit reads
// like "<name>: bone 'head': joint: field 'min': must not be above 'max'". Being noreturn, it lets
// value-returning readers end in a call to it without a return statement.
[[noreturn]] void Fail(const std::string& where, const std::string& message) {
    throw DefinitionError{where + ": " + message};
}

// Refuses misspelt optional fields, which would otherwise fall back to their defaults unnoticed.
// The caller checks that obj is an object first. A new field has to be added to the caller's key
// list as well as being read, or files that use it are refused.
void OnlyKeys(const Json& obj, std::initializer_list<const char*> keys, const std::string& where) {
    for (auto& [key, value] : obj.items()) {
        // The key "comment" is accepted in each object checked here, since JSON has no comment
        // syntax of its own.
        bool known = key == "comment";
        for (const char* k : keys)
            known = known || key == k;
        if (!known) Fail(where, "unknown field '" + key + "'");
    }
}

// Returns a reference into obj, not a copy, so it is usable only while the document lives. The
// contains test must come first: indexing a const JSON object with an absent key is undefined
// behaviour.
const Json& Required(const Json& obj, const char* key, const std::string& where) {
    if (!obj.contains(key)) Fail(where, "field '" + std::string(key) + "' is missing");
    return obj[key];
}

float Number(const Json& v, const std::string& where) {
    if (!v.is_number()) Fail(where, "expected a number");
    float f = v.get<float>();
    // A number can be valid JSON and still not fit a float: 1e39 becomes infinite in the
    // conversion and is refused here, before it can reach the physics or mesh values.
    if (!std::isfinite(f)) Fail(where, "expected a finite number");
    return f;
}

// Whether the field is optional depends on the fallback: with one, an absent key yields it;
// without one, an absent key is an error. A key that is present but of the wrong type fails in
// both cases and is never replaced by the fallback.
float NumberField(const Json& obj, const char* key, const std::string& where,
                  std::optional<float> fallback = {}) {
    std::string at = where + ": field '" + key + "'";
    if (!obj.contains(key)) {
        if (fallback) return *fallback;
        Fail(where, "field '" + std::string(key) + "' is missing");
    }
    return Number(obj[key], at);
}

float PositiveField(const Json& obj, const char* key, const std::string& where,
                    std::optional<float> fallback = {}) {
    float v = NumberField(obj, key, where, fallback);
    // The test runs on the final value, so a fallback of 0 or less would be refused too.
    if (v <= 0) Fail(where + ": field '" + key + "'", "must be greater than 0");
    return v;
}

// The fallback is a plain float, so an angle may always be left out. Both ends of the range are
// allowed. The message prints the limits as integers, which loses nothing for the whole-degree
// limits passed in this file.
float AngleField(const Json& obj, const char* key, const std::string& where, float lo, float hi,
                 float fallback) {
    float v = NumberField(obj, key, where, fallback);
    if (v < lo || v > hi)
        Fail(where + ": field '" + key + "'",
             "must lie in " + std::to_string(int(lo)) + " to " + std::to_string(int(hi)));
    return v;
}

Vec3 VectorField(const Json& obj, const char* key, const std::string& where,
                 std::optional<Vec3> fallback = {}) {
    std::string at = where + ": field '" + key + "'";
    if (!obj.contains(key)) {
        if (fallback) return *fallback;
        Fail(where, "field '" + std::string(key) + "' is missing");
    }
    const Json& v = obj[key];
    // The size is checked before indexing, so the three reads below stay within the array.
    if (!v.is_array() || v.size() != 3) Fail(at, "expected [x, y, z]");
    return {Number(v[0], at), Number(v[1], at), Number(v[2], at)};
}

// Returns a unit vector, so files may give an axis of any usable length: [0, 0, 2] becomes [0, 0,
// 1]. Lengths under 0.0001 are refused because normalizing them would divide by zero or by next to
// nothing.
Vec3 AxisField(const Json& obj, const char* key, const std::string& where, Vec3 fallback) {
    Vec3 axis = VectorField(obj, key, where, fallback);
    if (glm::length(axis) < 1e-4f) Fail(where + ": field '" + key + "'", "an axis cannot be zero");
    return glm::normalize(axis);
}

// Translates the colour parser's FieldError into a DefinitionError with the location in front. The
// catch in FromJson handles DefinitionError only, so an untranslated FieldError would escape to
// the caller of the load.
Color ColorValue(const Json& v, const std::string& where) {
    try {
        return ParseColor(v);
    } catch (const FieldError& e) {
        Fail(where, e.what());
    }
}

// The shape decides which other keys are legal: a "radius" on a box is an error, not ignored.
// Members that belong to other shapes keep their defaults, so readers of the result must look at
// shape before using size, radius, height or direction.
BoneCollider ReadCollider(const Json& c, const std::string& where) {
    if (!c.is_object()) Fail(where, "expected {\"shape\": ...}");
    BoneCollider out;
    const Json& shape = Required(c, "shape", where);
    if (!shape.is_string()) Fail(where + ": field 'shape'", R"(expected "box", "sphere" or "capsule")");
    std::string kind = shape.get<std::string>();
    out.center = VectorField(c, "center", where, Vec3(0.0f));
    if (kind == "box") {
        OnlyKeys(c, {"shape", "size", "center"}, where);
        out.shape = BoneCollider::Shape::Box;
        out.size = VectorField(c, "size", where);
        if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0)
            Fail(where + ": field 'size'", "sizes must be > 0");
    } else if (kind == "sphere") {
        OnlyKeys(c, {"shape", "radius", "center"}, where);
        out.shape = BoneCollider::Shape::Sphere;
        out.radius = PositiveField(c, "radius", where);
    } else if (kind == "capsule") {
        OnlyKeys(c, {"shape", "radius", "height", "direction", "center"}, where);
        out.shape = BoneCollider::Shape::Capsule;
        out.radius = PositiveField(c, "radius", where);
        out.height = PositiveField(c, "height", where);
        if (c.contains("direction")) {
            // The integer test comes first and short-circuits, so get<int> is not called on a
            // string or another type. The range matters beyond this reader: MeshOfCollider uses
            // direction as an index into a three-component vector.
            if (!c["direction"].is_number_integer() || c["direction"].get<int>() < 0 ||
                c["direction"].get<int>() > 2)
                Fail(where + ": field 'direction'", "expected 0 (X), 1 (Y) or 2 (Z)");
            out.direction = c["direction"].get<int>();
        }
    } else {
        Fail(where + ": field 'shape'", "unknown shape '" + kind + "' (box, sphere, capsule)");
    }
    return out;
}

// Reads one joint; angles stay in degrees. The axis is common to both types and defaults to X. The
// limits of the other type keep their struct defaults, so type must be checked before they are
// used.
BoneJoint ReadJoint(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected {\"type\": \"hinge\" or \"character\", ...}");
    const Json& type = Required(j, "type", where);
    if (!type.is_string()) Fail(where + ": field 'type'", R"(expected "hinge" or "character")");
    BoneJoint out;
    out.axis = AxisField(j, "axis", where, Vec3(1, 0, 0));
    if (type == "hinge") {
        OnlyKeys(j, {"type", "axis", "min", "max"}, where);
        out.type = BoneJoint::Type::Hinge;
        out.minAngle = AngleField(j, "min", where, -180, 180, -90);
        out.maxAngle = AngleField(j, "max", where, -180, 180, 90);
        // The limits are compared after defaults are filled in, so one given limit can clash with
        // the other's default: "min": 100 alone fails against the default max of 90. Equal limits
        // pass.
        if (out.minAngle > out.maxAngle) Fail(where + ": field 'min'", "must not be above 'max'");
    } else if (type == "character") {
        OnlyKeys(j, {"type", "axis", "swingAxis", "lowTwist", "highTwist", "swing1", "swing2", "softness"},
                 where);
        out.type = BoneJoint::Type::Character;
        // Without a swing axis, take one across the twist axis.
        Vec3 across = std::abs(out.axis.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // The default always passes the test below. An axis of (1, 0, 0) gets Y and one of (0, 1,
        // 0) gets Z; with the 0.9 switch, the cosine between axis and default stays at 0.9 or
        // less.
        out.swingAxis = AxisField(j, "swingAxis", where, across);
        // Both axes have unit length, so the dot product is the cosine of the angle between them.
        // Above 0.999 they are within about 2.6 degrees of one line, and abs catches opposite
        // directions too. Nearly parallel axes would leave the joint's frame undefined. The swing
        // axis need not be exactly perpendicular.
        if (std::abs(glm::dot(out.axis, out.swingAxis)) > 0.999f)
            Fail(where + ": field 'swingAxis'", "must not lie along 'axis'");
        out.lowTwist = AngleField(j, "lowTwist", where, -180, 180, -20);
        out.highTwist = AngleField(j, "highTwist", where, -180, 180, 20);
        // As with the hinge, the defaults of -20 and 20 take part: "lowTwist": 30 alone is
        // refused.
        if (out.lowTwist > out.highTwist) Fail(where + ": field 'lowTwist'", "must not be above 'highTwist'");
        out.swing1 = AngleField(j, "swing1", where, 0, 180, 30);
        out.swing2 = AngleField(j, "swing2", where, 0, 180, 30);
        out.softness = NumberField(j, "softness", where, 0.9f);
        // The range is open at 0 and closed at 1.
        if (out.softness <= 0 || out.softness > 1) Fail(where + ": field 'softness'", "must lie in (0, 1]");
    } else {
        Fail(where + ": field 'type'",
             "unknown joint type '" + type.get<std::string>() + "' (hinge, character)");
    }
    return out;
}

PrimitiveKind KindField(const Json& obj, const std::string& where) {
    const Json& kind = Required(obj, "kind", where);
    // A value that is not a string and a string that names no kind both end up as an empty
    // optional, so one check and one message cover the two.
    auto parsed = kind.is_string() ? ParsePrimitiveKind(kind.get<std::string>()) : std::nullopt;
    if (!parsed) Fail(where + ": field 'kind'", R"(expected "box", "sphere", "capsule" or "cylinder")");
    return *parsed;
}

/// The mesh that shows a collider as it is.
BoneMesh MeshOfCollider(const BoneCollider& c) {
    // The colour stays unset here, which is how Dress knows to fill in the figure's colour.
    BoneMesh m;
    m.center = c.center;
    switch (c.shape) {
        case BoneCollider::Shape::Box:
            m.kind = PrimitiveKind::Box;
            m.size = c.size;
            break;
        case BoneCollider::Shape::Sphere:
            m.kind = PrimitiveKind::Sphere;
            // Mesh sizes are full extents while colliders store a radius, so a radius of 0.12
            // gives a mesh 0.24 wide on each axis.
            m.size = Vec3(c.radius * 2);
            break;
        case BoneCollider::Shape::Capsule:
            // Meshes of capsules stand along Y; other directions show as a box of the same bounds.
            if (c.direction == 1) {
                m.kind = PrimitiveKind::Capsule;
                // A capsule cannot be shorter than its two caps, so the height is raised to the
                // diameter if needed. Radius 0.06 and height 0.47 give 0.12 x 0.47 x 0.12; with
                // height 0.1 the mesh is 0.12 tall.
                m.size = Vec3(c.radius * 2, std::max(c.height, c.radius * 2), c.radius * 2);
            } else {
                m.kind = PrimitiveKind::Box;
                m.size = Vec3(c.radius * 2);
                // Only the long axis is stretched: the same capsule with direction 0 becomes a box
                // of 0.47 x 0.12 x 0.12.
                m.size[c.direction] = std::max(c.height, c.radius * 2);
            }
            break;
    }
    return m;
}

BoneMesh ReadMesh(const Json& m, const BoneCollider& collider, const std::string& where) {
    if (!m.is_object()) Fail(where, "expected {\"kind\": ..., \"size\": ...}");
    OnlyKeys(m, {"kind", "size", "center", "color"}, where);
    // Starts from the collider's mesh and lets each given field override it alone. A mesh entry
    // with nothing but a colour keeps the collider's kind, size and centre, and one with only a
    // kind keeps its size.
    BoneMesh out = MeshOfCollider(collider);
    if (m.contains("kind")) out.kind = KindField(m, where);
    out.size = VectorField(m, "size", where, out.size);
    out.center = VectorField(m, "center", where, out.center);
    if (m.contains("color")) out.color = ColorValue(m["color"], where + ": field 'color'");
    return out;
}

bool IsFigureBone(const std::string& name) {
    // The std::string on the left makes this a comparison of text, not of pointers. "root" is not
    // in the list, so no bone can take the name of the object above the bones.
    return std::any_of(c_figureBoneNames.begin(), c_figureBoneNames.end(),
                       [&](const char* b) { return name == b; });
}

}  // namespace

// ---- definitions ---------------------------------------------------------------------------

std::shared_ptr<const FigureDefinition> FigureDefinition::FromJson(const Json& doc, const std::string& name,
                                                                   std::string* error) {
    // Filled in step by step and returned only when every check has passed. On failure the partly
    // filled object is dropped with the last pointer to it. Once returned it is const, which lets
    // many figures share it.
    auto def = std::make_shared<FigureDefinition>();
    def->m_name = name;
    try {
        if (!doc.is_object()) Fail(name, "a figure file is {\"bones\": [...]}");
        OnlyKeys(doc, {"color", "body", "bones"}, name);
        if (doc.contains("color")) def->m_color = ColorValue(doc["color"], name + ": field 'color'");
        if (doc.contains("body")) {
            const Json& b = doc["body"];
            std::string where = name + ": body";
            if (!b.is_object()) Fail(where, "expected an object");
            OnlyKeys(b,
                     {"drag", "angularDrag", "friction", "bounciness", "sleepLinear", "sleepAngular",
                      "jointIterations", "selfCollision", "rollingFriction", "sleepDelay", "inertiaScale"},
                     where);
            FigureBodySettings& s = def->m_body;
            // Each setting is its own fallback, so a field left out keeps the default from
            // FigureBodySettings, and those defaults are written in one place only.
            s.drag = NumberField(b, "drag", where, s.drag);
            s.angularDrag = NumberField(b, "angularDrag", where, s.angularDrag);
            s.friction = NumberField(b, "friction", where, s.friction);
            s.bounciness = NumberField(b, "bounciness", where, s.bounciness);
            s.sleepLinear = NumberField(b, "sleepLinear", where, s.sleepLinear);
            s.sleepAngular = NumberField(b, "sleepAngular", where, s.sleepAngular);
            s.rollingFriction = NumberField(b, "rollingFriction", where, s.rollingFriction);
            s.sleepDelay = NumberField(b, "sleepDelay", where, s.sleepDelay);
            if (s.sleepDelay < 0 || s.sleepDelay > 2)
                Fail(where + ": field 'sleepDelay'", "must lie in 0 to 2");
            s.inertiaScale = NumberField(b, "inertiaScale", where, s.inertiaScale);
            if (s.inertiaScale < 1 || s.inertiaScale > 20)
                Fail(where + ": field 'inertiaScale'", "must lie in 1 to 20");
            // These settings have no upper limit and share one check. The ones with a bounded
            // range are tested separately.
            for (float v :
                 {s.drag, s.angularDrag, s.friction, s.sleepLinear, s.sleepAngular, s.rollingFriction})
                if (v < 0) Fail(where, "values must not be negative");
            if (s.bounciness < 0 || s.bounciness > 1)
                Fail(where + ": field 'bounciness'", "must lie in 0 to 1");
            if (b.contains("jointIterations")) {
                const Json& n = b["jointIterations"];
                // A number written as 40.0 is a floating-point value in JSON terms and is refused;
                // only 40 is taken.
                if (!n.is_number_integer() || n.get<int>() < 1 || n.get<int>() > 200)
                    Fail(where + ": field 'jointIterations'", "expected an integer from 1 to 200");
                s.jointIterations = n.get<int>();
            }
            if (b.contains("selfCollision")) {
                if (!b["selfCollision"].is_boolean())
                    Fail(where + ": field 'selfCollision'", "expected true or false");
                s.selfCollision = b["selfCollision"].get<bool>();
            }
        }
        const Json& bones = Required(doc, "bones", name);
        if (!bones.is_array()) Fail(name + ": field 'bones'", "expected an array of bones");
        // Names of the bones accepted so far. It serves three checks: no duplicates, parents
        // before children, and, after the loop, no bone left out.
        std::set<std::string> seen;
        for (size_t i = 0; i < bones.size(); ++i) {
            const Json& b = bones[i];
            std::string where = name + ": bone " + std::to_string(i);
            // Until the name is known, the bone can be identified only by its index, counted from
            // 0.
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
                Fail(where, "needs \"name\"");
            BoneDefinition bone;
            bone.name = b["name"].get<std::string>();
            where = name + ": bone '" + bone.name + "'";
            // Together with the duplicate test and the completeness test after the loop, this
            // guarantees exactly the bones of c_figureBoneNames, each once.
            if (!IsFigureBone(bone.name)) Fail(where, "not a bone of a figure (hips, spine2, head, ...)");
            if (seen.count(bone.name)) Fail(where, "the bone is defined twice");
            OnlyKeys(b, {"name", "parent", "position", "rotation", "mass", "collider", "joint", "mesh"},
                     where);
            const Json& parent = Required(b, "parent", where);
            if (!parent.is_string()) Fail(where + ": field 'parent'", "expected a bone name");
            bone.parent = parent.get<std::string>();
            // The parent rules make the bones a single tree with hips at its top. A bone enters
            // seen only after it has been read, so it cannot be its own parent and cycles cannot
            // form. The first entry must therefore be hips, because any other bone needs a parent
            // already listed: elbowL placed before its parent shoulderL is refused.
            if (bone.name == "hips") {
                if (bone.parent != c_figureRootName)
                    Fail(where + ": field 'parent'", "the pelvis sits on \"root\"");
            } else if (bone.parent == c_figureRootName) {
                Fail(where + ": field 'parent'", "every bone but hips sits below the pelvis");
            } else if (!seen.count(bone.parent)) {
                Fail(where + ": field 'parent'",
                     "'" + bone.parent + "' is not a bone defined before this one");
            }
            bone.position = VectorField(b, "position", where);
            // The file gives Euler degrees and the definition stores a quaternion. Without the
            // field the bone keeps the identity rotation.
            if (b.contains("rotation")) bone.rotation = math::FromEuler(VectorField(b, "rotation", where));
            bone.mass = PositiveField(b, "mass", where);
            bone.collider = ReadCollider(Required(b, "collider", where), where + ": collider");
            // A joint ties a bone to its parent's body, and hips has no parent bone. Its joint
            // keeps Type::None, while for the others a joint is mandatory.
            if (bone.name == "hips") {
                if (b.contains("joint"))
                    Fail(where + ": field 'joint'", "the pelvis is the root body and has no joint");
            } else {
                bone.joint = ReadJoint(Required(b, "joint", where), where + ": joint");
            }
            // The collider must have been read by now, since both branches derive the mesh from
            // it.
            bone.mesh = b.contains("mesh") ? ReadMesh(b["mesh"], bone.collider, where + ": mesh")
                                           : MeshOfCollider(bone.collider);
            // Must come before the push_back, which moves the name out of bone.
            seen.insert(bone.name);
            def->m_bones.push_back(std::move(bone));
        }
        for (const char* required : c_figureBoneNames)
            if (!seen.count(required))
                Fail(name + ": field 'bones'", std::string("bone '") + required + "' is missing");
    } catch (const DefinitionError& e) {
        // The caller may pass null for error if it does not want the reason.
        if (error) *error = e.message;
        return nullptr;
    }
    return def;
}

// The key is the path as passed, so two spellings of one path are loaded separately. A cached
// definition stays until the program ends, and later edits to the file are not picked up.
std::shared_ptr<const FigureDefinition> FigureDefinition::LoadAsset(const std::string& file,
                                                                    std::string* error) {
    static std::map<std::string, std::shared_ptr<const FigureDefinition>> cache;
    // A hit leaves error untouched, so callers should test the returned pointer and not the text.
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string shown = SceneLoader::ShownName(file);
    std::optional<Json> doc = SceneLoader::ReadJsonFile(file, shown, error);
    if (!doc) return nullptr;
    auto def = FromJson(*doc, shown, error);
    // Failures are not stored, so a later call reads the file again and can succeed once it has
    // been corrected.
    if (def) cache[file] = def;
    return def;
}

// The match is exact and "root" is not found, as it is not a bone. The pointer leads into this
// definition's own list and is valid only as long as the definition is.
const BoneDefinition* FigureDefinition::Find(const std::string& bone) const {
    for (const BoneDefinition& b : m_bones)
        if (b.name == bone) return &b;
    return nullptr;
}

float FigureDefinition::totalMass() const {
    float sum = 0;
    for (const BoneDefinition& b : m_bones)
        sum += b.mass;
    return sum;
}

// ---- skins ---------------------------------------------------------------------------------

std::shared_ptr<const FigureSkin> FigureSkin::FromJson(const Json& doc, const std::string& name,
                                                       std::string* error) {
    // Follows the same pattern as the definition reader: every problem throws, and the caller
    // receives a complete skin or null. Only the name is required; a skin without the other
    // sections leaves the figure as defined.
    auto skin = std::make_shared<FigureSkin>();
    try {
        if (!doc.is_object()) Fail(name, "a skin file is {\"name\": ..., \"colors\": {...}}");
        OnlyKeys(doc, {"name", "colors", "shapes", "extras"}, name);
        const Json& display = Required(doc, "name", name);
        if (!display.is_string() || display.get<std::string>().empty())
            Fail(name + ": field 'name'", "expected a text");
        skin->m_displayName = display.get<std::string>();
        if (doc.contains("colors")) {
            const Json& colors = doc["colors"];
            if (!colors.is_object()) Fail(name + ": field 'colors'", "expected {\"bone\": colour, ...}");
            // The keys here are bone names, so OnlyKeys is not used, and a "comment" key inside
            // this object is refused as an unknown bone. The same goes for shapes and extras.
            for (auto& [bone, value] : colors.items()) {
                std::string where = name + ": colors: '" + bone + "'";
                if (bone == "*") {
                    // Kept apart from the colours of named bones, so that Dress can prefer a named
                    // bone wherever "*" stands in the file.
                    skin->m_allColor = ColorValue(value, where);
                } else {
                    if (!IsFigureBone(bone)) Fail(where, "not a bone of a figure");
                    skin->m_colors[bone] = ColorValue(value, where);
                }
            }
        }
        if (doc.contains("shapes")) {
            const Json& shapes = doc["shapes"];
            if (!shapes.is_object())
                Fail(name + ": field 'shapes'", "expected {\"bone\": {\"kind\": ...}, ...}");
            for (auto& [bone, value] : shapes.items()) {
                std::string where = name + ": shapes: '" + bone + "'";
                if (!IsFigureBone(bone)) Fail(where, "not a bone of a figure");
                if (!value.is_object()) Fail(where, "expected {\"kind\": ..., \"size\": ...}");
                OnlyKeys(value, {"kind", "size", "center"}, where);
                // A shape replaces the bone's mesh as a whole, so kind and size are required. A
                // missing centre means the bone's origin, not the centre of the mesh being
                // replaced.
                Shape s{KindField(value, where), VectorField(value, "size", where),
                        VectorField(value, "center", where, Vec3(0.0f))};
                skin->m_shapes[bone] = s;
            }
        }
        if (doc.contains("extras")) {
            const Json& extras = doc["extras"];
            if (!extras.is_object())
                Fail(name + ": field 'extras'",
                     "expected {\"bone\": [{\"name\": ..., \"kind\": ...}, ...], ...}");
            for (auto& [bone, list] : extras.items()) {
                std::string where = name + ": extras: '" + bone + "'";
                if (!IsFigureBone(bone)) Fail(where, "not a bone of a figure");
                if (!list.is_array()) Fail(where, "expected a list of pieces");
                for (size_t i = 0; i < list.size(); ++i) {
                    const Json& piece = list[i];
                    std::string at = where + " [" + std::to_string(i) + "]";
                    if (!piece.is_object())
                        Fail(at, "expected {\"name\": ..., \"kind\": ..., \"size\": ...}");
                    OnlyKeys(piece, {"name", "kind", "size", "center", "rotation", "color"}, at);
                    Extra e;
                    const Json& pieceName = Required(piece, "name", at);
                    if (!pieceName.is_string() || pieceName.get<std::string>().empty())
                        Fail(at + ": field 'name'", "expected a text");
                    e.name = pieceName.get<std::string>();
                    e.kind = KindField(piece, at);
                    e.size = VectorField(piece, "size", at);
                    e.center = VectorField(piece, "center", at, Vec3(0.0f));
                    e.rotation = VectorField(piece, "rotation", at, Vec3(0.0f));
                    // The colour is required because extras do not go through Dress, so no
                    // fallback colour would reach them.
                    e.color = ColorValue(Required(piece, "color", at), at + ": field 'color'");
                    // The first piece creates the bone's list, and pieces keep the order of the
                    // file. An empty array adds no entry, so ExtrasOf treats that bone like one
                    // not mentioned.
                    skin->m_extras[bone].push_back(e);
                }
            }
        }
    } catch (const DefinitionError& e) {
        if (error) *error = e.message;
        return nullptr;
    }
    return skin;
}

// Works like the definition loader but with its own cache: successes are kept under the path as
// passed, and failures are tried again on the next call.
std::shared_ptr<const FigureSkin> FigureSkin::LoadAsset(const std::string& file, std::string* error) {
    static std::map<std::string, std::shared_ptr<const FigureSkin>> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string shown = SceneLoader::ShownName(file);
    std::optional<Json> doc = SceneLoader::ReadJsonFile(file, shown, error);
    if (!doc) return nullptr;
    auto skin = FromJson(*doc, shown, error);
    if (skin) cache[file] = skin;
    return skin;
}

const std::vector<FigureSkin::Extra>& FigureSkin::ExtrasOf(const std::string& bone) const {
    // Static, so the reference returned for a bone without extras stays valid after the call. A
    // reference to a real list lives only as long as the skin.
    static const std::vector<Extra> none;
    auto it = m_extras.find(bone);
    return it == m_extras.end() ? none : it->second;
}

BoneMesh FigureSkin::Dress(const FigureDefinition& definition, const BoneDefinition& bone,
                           const FigureSkin* skin) {
    BoneMesh mesh = bone.mesh;
    // Done before the return for a null skin, so that the undressed mesh has a colour as well.
    if (!mesh.color) mesh.color = definition.color();
    if (!skin) return mesh;
    // Replaces the geometry only; the colour is settled separately below.
    if (auto it = skin->m_shapes.find(bone.name); it != skin->m_shapes.end()) {
        mesh.kind = it->second.kind;
        mesh.size = it->second.size;
        mesh.center = it->second.center;
    }
    // The colour is chosen in this order: the skin's entry for the bone, the skin's "*", the
    // bone's own mesh colour, the figure's colour. With "*" red and "head" beige, the head is
    // beige and hips is red, even if the definition gives the hips mesh a colour of its own.
    if (auto it = skin->m_colors.find(bone.name); it != skin->m_colors.end()) {
        mesh.color = it->second;
    } else if (skin->m_allColor) {
        mesh.color = skin->m_allColor;
    }
    return mesh;
}

}  // namespace vx
