/*
 * Ties the mesh components to scene files: the two static initialisers register their fields under
 * scene names before any scene is read, and FieldCodec turns the text of a mesh field into a
 * MeshKind. Both directions of that conversion rest on the names in MeshKindName.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Texture.h"

namespace vx {

namespace {
const bool s_meshRenderer = Registry::Type<MeshRenderer>("MeshRenderer")
                                .Field("mesh", &MeshRenderer::mesh)
                                .Field("size", &MeshRenderer::size)
                                .Field("center", &MeshRenderer::center)
                                .Field("color", &MeshRenderer::color)
                                .Field("texture", &MeshRenderer::texture)
                                .Done();
const bool s_shadowCaster = Registry::Type<ShadowCaster>("ShadowCaster")
                                .Field("radius", &ShadowCaster::radius)
                                .Field("maxDistance", &ShadowCaster::maxDistance)
                                .Field("strength", &ShadowCaster::strength)
                                .Done();
}  // namespace

std::string_view MeshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return "box";
        case MeshKind::Sphere:
            return "sphere";
        case MeshKind::Capsule:
            return "capsule";
        case MeshKind::Cylinder:
            return "cylinder";
        case MeshKind::Plane:
            return "plane";
        case MeshKind::Glow:
            return "glow";
    }
    // Reached only by a value outside the enum, which is then named as a box.
    return "box";
}

// Compares against MeshKindName, so each spelling lives in one place. The match is exact: "Box"
// gives nullopt. A new kind must also join this list, or its name will not parse.
std::optional<MeshKind> ParseMeshKind(std::string_view name) {
    for (MeshKind k : {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder,
                       MeshKind::Plane, MeshKind::Glow})
        if (MeshKindName(k) == name) return k;
    return std::nullopt;
}

void FieldCodec<MeshKind>::Read(MeshKind& out, const Json& v, LoadContext&) {
    if (!v.is_string())
        throw FieldError(R"(expected "box", "sphere", "capsule", "cylinder", "plane" or "glow")");
    auto kind = ParseMeshKind(v.get<std::string>());
    if (!kind)
        throw FieldError("unknown mesh '" + v.get<std::string>() +
                         "' (box, sphere, capsule, cylinder, plane, glow)");
    // Written only after both checks pass, so a throw leaves the caller's value as it was.
    out = *kind;
}

}  // namespace vx
