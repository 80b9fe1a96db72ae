#pragma once
// Draws one generated primitive with a material on its object: the object's world pose and
// lossy scale, then `center` and `size` in the object's local space.
//
// Sizes, in metres of the object's local space (as the figures' MeshShape):
//   box       full extents (x, y, z)
//   sphere    diameter size.x
//   capsule   diameter size.x, total height size.y including both caps, along local Y
//   cylinder  diameter size.x, height size.y, along local Y
//   plane     extents size.x by size.z, facing local +Y
//
// The material is a colour (alpha below 1 draws see-through, after the solid things) and an
// optional texture multiplied with it.
//
// Scene fields: "mesh" ("box", "sphere", "capsule", "cylinder", "plane", "glow"), "size", "center",
// "color", "texture" (a content path of a picture, or null). A "glow" is a see-through ball of
// diameter size.x that the renderer draws as a disc turned to the eye and shaded as the ball (a
// coin's halo): it looks like a "sphere" of the same colour at a fraction of the cost.
//
// `ShadowCaster` marks an object under which the renderer lays a soft dark disc on whatever is
// below it (found by a ray cast straight down), so that the eye reads height above the ground.
// Scene fields: "radius" (m, default 0.35), "maxDistance" (m, default 8: no disc farther down),
// "strength" (darkness right under the object, 0..1, default 0.45). Figures that show meshes
// get one under their pelvis without a component.

#include <memory>
#include <optional>
#include <string_view>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Registry.h"
#include "engine/render/Mesh.h"

namespace vx {

class Texture;

/// "box", "sphere", "capsule", "cylinder", "plane", "glow".
std::string_view MeshKindName(MeshKind kind);
std::optional<MeshKind> ParseMeshKind(std::string_view name);

class MeshRenderer final : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1.0f};
    Vec3 center{0.0f};
    Color color;
    std::shared_ptr<const Texture> texture;
};

class ShadowCaster final : public Component {
public:
    float radius = 0.35f;
    float maxDistance = 8.0f;
    float strength = 0.45f;
};

template <>
struct FieldCodec<MeshKind> {
    static void Read(MeshKind& out, const Json& v, LoadContext&);
};

}  // namespace vx
