/*
 * Registers MeshShape's four scene fields during static initialisation and converts primitive
 * kinds to and from their names, with one switch supplying the spelling for both directions.
 */
#include "engine/figures/MeshShape.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MeshShape>("MeshShape")
                              .Field("kind", &MeshShape::kind)
                              .Field("size", &MeshShape::size)
                              .Field("center", &MeshShape::center)
                              .Field("color", &MeshShape::color)
                              .Done();
}  // namespace

std::string_view PrimitiveKindName(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Box:
            return "box";
        case PrimitiveKind::Sphere:
            return "sphere";
        case PrimitiveKind::Capsule:
            return "capsule";
        case PrimitiveKind::Cylinder:
            return "cylinder";
    }
    return "box";
}

std::optional<PrimitiveKind> ParsePrimitiveKind(std::string_view name) {
    // Compares against PrimitiveKindName, so a new kind must be added to this list as well as to
    // the switch, or its name would not parse. Matching is exact: "Box" gives nullopt.
    for (PrimitiveKind k :
         {PrimitiveKind::Box, PrimitiveKind::Sphere, PrimitiveKind::Capsule, PrimitiveKind::Cylinder})
        if (PrimitiveKindName(k) == name) return k;
    return std::nullopt;
}

}  // namespace vx
