#pragma once
// What a bone (or any object) looks like until real meshes exist: one generated primitive of a
// size and a colour, placed at `center` in the object's local space. The renderer draws every
// enabled MeshShape on an active object with the object's world pose and lossy scale.
//
// Sizes, in metres of the object's local space:
//   Box       full extents (x, y, z)
//   Sphere    diameter size.x
//   Capsule   diameter size.x, total height size.y including both caps, along local Y
//   Cylinder  diameter size.x, height size.y, along local Y
//
// Scene fields: "kind" ("box", "sphere", "capsule", "cylinder"), "size", "center", "color".

#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Registry.h"

namespace vx {

enum class PrimitiveKind : int { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3 };

/// "box", "sphere", "capsule", "cylinder".
std::string_view PrimitiveKindName(PrimitiveKind kind);
std::optional<PrimitiveKind> ParsePrimitiveKind(std::string_view name);

class MeshShape final : public Component {
public:
    PrimitiveKind kind = PrimitiveKind::Box;
    Vec3 size{1.0f};
    Vec3 center{0.0f};
    Color color;
};

/// Primitive kinds are written by name in content files.
template <>
struct FieldCodec<PrimitiveKind> {
    static void Read(PrimitiveKind& out, const Json& v, LoadContext&) {
        if (!v.is_string()) throw FieldError(R"(expected "box", "sphere", "capsule" or "cylinder")");
        auto kind = ParsePrimitiveKind(v.get<std::string>());
        if (!kind)
            throw FieldError("unknown primitive '" + v.get<std::string>() +
                             R"(' (box, sphere, capsule, cylinder))");
        out = *kind;
    }
};

}  // namespace vx
