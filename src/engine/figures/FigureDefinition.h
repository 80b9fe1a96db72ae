#pragma once
// A figure definition: the build of a rag-doll figure, from which the physical ragdoll, every
// skin's skeleton and the pose holders are made (content/figures/*.json). A skin
// (content/figures/skins/*.json) changes the colours and shapes of a figure's meshes.
//
// The figure is a `root` object with eleven bones below it. The pelvis `hips` sits directly
// under the root and holds every other bone below it; each bone names its parent, which must
// come earlier in the list, so the list order is the depth-first order of the built objects:
//
//   {"color": "#e0e0e0",                       optional: the mesh colour of bones without one
//    "body": {                                 optional: settings of every bone's rigid body
//      "drag": 0.05, "angularDrag": 1.0,       per second (see Rigidbody)
//      "friction": 0.6, "bounciness": 0,       of every bone's collider
//      "sleepLinear": 0.35, "sleepAngular": 0.6,   m/s and rad/s below which a body may sleep
//      "sleepDelay": 1.0,                    seconds so slow before the figure falls asleep
//      "jointIterations": 40,                solver iterations of the figure's joints per step
//      "selfCollision": true,                whether parts that are not jointed together collide
//      "rollingFriction": 0.03,              resistance of round parts to rolling on a surface
//      "inertiaScale": 4},                   the bodies' inertia against their shapes' (>= 1)
//    "bones": [
//      {"name": "hips", "parent": "root",
//       "position": [0, 0.98, 0],              local position in the parent bone, metres
//       "rotation": [0, 0, 0],                 optional local rotation, Euler degrees
//       "mass": 2.5,                           kg, > 0
//       "collider": {"shape": "box", "size": [0.32, 0.2, 0.2], "center": [0, 0, 0]},
//                   {"shape": "sphere", "radius": 0.12, "center": [...]},
//                   {"shape": "capsule", "radius": 0.06, "height": 0.47, "direction": 1, "center": [...]}
//       "joint": ...,                          to the parent bone; none for hips (see below)
//       "mesh": {"kind": "capsule", "size": [...], "center": [...], "color": "#rrggbb"}},
//                                              optional: what the bone looks like; by default
//                                              the collider's shape in the figure's colour
//      ...]}
//
// Joints, with angles in degrees and axes in the bone's local space:
//   {"type": "hinge", "axis": [1, 0, 0], "min": -20, "max": 50}
//   {"type": "character", "axis": [0, 1, 0], "swingAxis": [0, 0, 1], "lowTwist": -30,
//    "highTwist": 30, "swing1": 40, "swing2": 30, "softness": 0.9}
//
// Bone names are exactly: hips, spine2, head, shoulderL, elbowL, shoulderR, elbowR, upperLegL,
// lowerLegL, upperLegR, lowerLegR, each once; every bone but hips has a joint.
//
// A skin file:
//   {"name": "Tomato",
//    "colors": {"*": "#d84a3a", "head": "#f2c9a0"},   "*" for every bone not listed
//    "shapes": {"head": {"kind": "box", "size": [0.24, 0.26, 0.24], "center": [0, 0.13, 0]}},
//    "extras": {"head": [{"name": "hat", "kind": "cylinder", "size": [0.3, 0.02, 0.3],
//                         "center": [0, 0.25, 0], "rotation": [0, 0, 0], "color": "#333333"}]}}
//   (a shape replaces the bone's mesh kind, size and centre; its colour comes from "colors"; an
//   extra is one more piece on the bone, an object of that name below it with its own mesh, so
//   skins differ in outline and not only in colour: hats, helmets, boots, backpacks).
//
// Broken files are refused with a message that names the file, the bone and the field.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/MathUtil.h"
#include "engine/figures/MeshShape.h"

namespace vx {

/// The eleven bones of every figure, in the order of the built hierarchy.
inline constexpr std::array<const char*, 11> c_figureBoneNames = {
    "hips",   "spine2",    "head",      "shoulderL", "elbowL",   "shoulderR",
    "elbowR", "upperLegL", "lowerLegL", "upperLegR", "lowerLegR"};
/// The name of the object above the bones.
inline constexpr const char* c_figureRootName = "root";

struct BoneCollider {
    enum class Shape { Box, Sphere, Capsule };
    Shape shape = Shape::Box;
    Vec3 size{0.1f};       // box
    float radius = 0.05f;  // sphere, capsule
    float height = 0.2f;   // capsule, including the caps
    int direction = 1;     // capsule: 0 = X, 1 = Y, 2 = Z
    Vec3 center{0.0f};
};

struct BoneJoint {
    enum class Type { None, Hinge, Character };
    Type type = Type::None;
    Vec3 axis{1, 0, 0};
    // Hinge.
    float minAngle = 0, maxAngle = 0;
    // Character.
    Vec3 swingAxis{0, 1, 0};
    float lowTwist = -20, highTwist = 20, swing1 = 30, swing2 = 30, softness = 0.9f;
};

struct BoneMesh {
    PrimitiveKind kind = PrimitiveKind::Box;
    Vec3 size{0.1f};
    Vec3 center{0.0f};
    std::optional<Color> color;  // none: the figure's colour
};

struct BoneDefinition {
    std::string name;
    std::string parent;
    Vec3 position{0.0f};
    Quat rotation = math::Identity();
    float mass = 1;
    BoneCollider collider;
    BoneJoint joint;
    BoneMesh mesh;
};

struct FigureBodySettings {
    float drag = 0.05f;
    float angularDrag = 1.0f;
    float friction = 0.6f;
    float bounciness = 0.0f;
    float sleepLinear = 0.35f;
    float sleepAngular = 0.6f;
    /// Seconds below the sleeping speeds before the figure may fall asleep (0 to 2).
    float sleepDelay = 1.0f;
    /// Solver iterations of each joint per step: a launch jerks the pelvis away from the rest
    /// of the figure, and the joints must pull it back within the step. A physical figure raises
    /// the world's iterations to as many, so that contacts are solved in every iteration its
    /// joints are: joints solved on alone after the contacts stop would pull a limb back into a
    /// platform that pushed it out.
    int jointIterations = 40;
    /// Whether parts of the figure that are not jointed together collide with each other, so
    /// that limbs do not fold through each other or through the body (jointed neighbours never
    /// collide). The physics keeps continuous-collision sweeps off other moving bodies, so a
    /// launched pelvis is not stopped at its own hanging arm.
    bool selfCollision = true;
    /// Rolling and spinning friction of the bodies (times the other surface's friction).
    float rollingFriction = 0.03f;
    /// The bodies' inertia as a multiple of what their shapes give: the launch jerks the pelvis
    /// away from light limbs, and limbs that spin less keep their joints closed.
    float inertiaScale = 4.0f;
};

class FigureDefinition {
public:
    /// Reads a definition file; null with the reason on failure. Cached by path.
    static std::shared_ptr<const FigureDefinition> LoadAsset(const std::string& file, std::string* error);
    static std::shared_ptr<const FigureDefinition> FromJson(const nlohmann::json& doc,
                                                            const std::string& name, std::string* error);

    const std::string& name() const { return m_name; }
    /// The eleven bones, parents before children.
    const std::vector<BoneDefinition>& bones() const { return m_bones; }
    const BoneDefinition* Find(const std::string& bone) const;
    const FigureBodySettings& body() const { return m_body; }
    const Color& color() const { return m_color; }
    /// Total mass of the bones, kg.
    float totalMass() const;

private:
    std::string m_name;
    std::vector<BoneDefinition> m_bones;
    FigureBodySettings m_body;
    Color m_color{0.88f, 0.88f, 0.88f, 1};
};

class FigureSkin {
public:
    struct Shape {
        PrimitiveKind kind;
        Vec3 size;
        Vec3 center;
    };

    static std::shared_ptr<const FigureSkin> LoadAsset(const std::string& file, std::string* error);
    static std::shared_ptr<const FigureSkin> FromJson(const nlohmann::json& doc, const std::string& name,
                                                      std::string* error);

    /// A piece a skin adds to a bone (a hat, a helmet's visor, a boot, a backpack): a primitive in
    /// the bone's space, turned by `rotation` (Euler degrees), in its own colour.
    struct Extra {
        std::string name;
        PrimitiveKind kind = PrimitiveKind::Box;
        Vec3 size{0.1f};
        Vec3 center{0.0f};
        Vec3 rotation{0.0f};
        Color color;
    };

    /// The display name of the skin ("Tomato").
    const std::string& displayName() const { return m_displayName; }
    /// The pieces this skin adds to `bone` (none: empty).
    const std::vector<Extra>& ExtrasOf(const std::string& bone) const;
    /// The mesh of a bone of `definition` as this skin dresses it (skin may be null: as
    /// defined); the colour is always set.
    static BoneMesh Dress(const FigureDefinition& definition, const BoneDefinition& bone,
                          const FigureSkin* skin);

private:
    std::string m_displayName;
    std::optional<Color> m_allColor;
    std::map<std::string, Color> m_colors;
    std::map<std::string, Shape> m_shapes;
    std::map<std::string, std::vector<Extra>> m_extras;
};

}  // namespace vx
