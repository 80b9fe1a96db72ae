/*
 * At scene start this reads the scene's meshes once, picks out the thin untextured hazard faces,
 * then retextures each one and builds a strip of tiles beside it. The selection finishes before
 * anything is changed or created, and the neighbour search uses that same first list, so new tiles
 * are not taken for faces or solid ground. Sizes and sides come from world bounds, which exist
 * here only for unturned boxes.
 */
#include "world/NoJumpMarks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<NoJumpMarks>("NoJumpMarks")
                              .Field("m_faceTexture", &NoJumpMarks::m_faceTexture)
                              .Field("m_edgeTexture", &NoJumpMarks::m_edgeTexture)
                              .Field("m_edgeWidth", &NoJumpMarks::m_edgeWidth)
                              .Field("m_thinnest", &NoJumpMarks::m_thinnest)
                              .Done();

// An unturned box mesh's world bounds (min, max); false for anything else.
bool BoxBounds(const MeshRenderer& r, Vec3& lo, Vec3& hi) {
    if (r.mesh != MeshKind::Box) return false;
    const Transform& t = r.transform();
    const Quat q = t.rotation();
    // A quaternion and its negative are the same turn, hence the inner abs. The tolerance lets
    // through turns up to about 1.6 degrees, whose bounds are then slightly off.
    if (std::abs(std::abs(q.w) - 1.0f) > 1e-4f) return false;
    const Vec3 middle = t.position() + r.center * t.lossyScale();
    const Vec3 half = 0.5f * r.size * t.lossyScale();
    lo = middle - half;
    hi = middle + half;
    return true;
}

bool Inside(const Vec3& p, const Vec3& lo, const Vec3& hi) {
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
}
}  // namespace

void NoJumpMarks::Start() {
    World& world = gameObject().world();
    std::vector<MeshRenderer*> meshes = world.FindObjectsOfType<MeshRenderer>();
    struct Face {
        MeshRenderer* mesh;
        Vec3 lo, hi;
    };
    std::vector<Face> faces;
    for (MeshRenderer* r : meshes) {
        Vec3 lo, hi;
        if (!r->gameObject().CompareTag("NoJump") || r->texture || !BoxBounds(*r, lo, hi)) continue;
        // The height floor also keeps the tile division below away from flat faces.
        if (hi.x - lo.x >= m_thinnest || hi.y - lo.y < 0.1f) continue;
        faces.push_back({r, lo, hi});
    }
    for (const Face& face : faces) {
        MeshRenderer& r = *face.mesh;
        if (m_faceTexture) {
            r.texture = m_faceTexture;
            // White lets the picture show in its own colours, while the face's alpha is kept.
            r.color = Color{1, 1, 1, r.color.a};
        }
        // The solid side: a box of the course (not another face) just beside the face's middle.
        const float middleX = 0.5f * (face.lo.x + face.hi.x);
        const Vec3 probe(0.0f, 0.5f * (face.lo.y + face.hi.y), 0.5f * (face.lo.z + face.hi.z));
        float side = 0.0f;
        for (MeshRenderer* other : meshes) {
            Vec3 lo, hi;
            if (other == &r || other->gameObject().CompareTag("NoJump") || !BoxBounds(*other, lo, hi))
                continue;
            // With a 0.05 thick face and a 0.22 edge, the probes sit 0.16 either side of the
            // middle, 0.135 beyond the surface. If one box holds both, the -X side wins.
            const float reach = 0.5f * m_edgeWidth + (face.hi.x - face.lo.x);
            if (Inside(Vec3(middleX - reach, probe.y, probe.z), lo, hi)) side = -1.0f;
            if (Inside(Vec3(middleX + reach, probe.y, probe.z), lo, hi)) side = side == 0.0f ? 1.0f : side;
            if (side != 0.0f) break;
        }
        const float height = face.hi.y - face.lo.y;
        // Whole tiles only, stretched to fit: a height of 1.0 at width 0.22 gives 4.5, so 5 tiles
        // of 0.2. A low face still gets one.
        const int tiles = std::max(1, static_cast<int>(std::lround(height / m_edgeWidth)));
        const float tile = height / static_cast<float>(tiles);
        // The strip's inner edge on the face's outer side, so that it runs down the riser's corner.
        const float x =
            side == 0.0f ? middleX : (side < 0 ? face.hi.x : face.lo.x) + side * 0.5f * m_edgeWidth;
        GameObject* edge = world.CreateObject("HazardEdge", &r.gameObject());
        // The origin is the face's foot, so tile centres count up from it. Tiles are 0.02 deep,
        // which leaves a 0.025 gap in front of the face.
        edge->transform().SetPosition(Vec3(x, face.lo.y, face.hi.z + 0.035f));
        for (int i = 0; i < tiles; ++i) {
            GameObject* piece = world.CreateObject("Tile" + std::to_string(i), edge);
            piece->transform().SetLocalPosition(Vec3(0.0f, (static_cast<float>(i) + 0.5f) * tile, 0.0f));
            auto* mesh = piece->AddComponent<MeshRenderer>();
            mesh->mesh = MeshKind::Box;
            mesh->size = Vec3(m_edgeWidth, tile, 0.02f);
            mesh->texture = m_edgeTexture;
            mesh->color = m_edgeTexture ? Color{1, 1, 1, 1} : Color{0.886f, 0.29f, 0.235f, 1};
        }
        ++m_marked;
    }
    if (m_marked > 0) Debug::Log("NoJumpMarks: " + std::to_string(m_marked) + " thin no-jump faces marked");
}

}  // namespace vx
