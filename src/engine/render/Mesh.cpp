#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace vx {

MeshKey MeshKey::Capsule(float heightPerDiameter) {
    float ratio = std::isfinite(heightPerDiameter) ? std::max(1.0f, heightPerDiameter) : 1.0f;
    return MeshKey{MeshKind::Capsule, static_cast<int>(std::lround(ratio * 100.0f))};
}

MeshKey MeshKey::Cylinder(int sides) {
    // The full count is the plain key, so that a cylinder drawn at full detail batches with one
    // that asked for none.
    return MeshKey{MeshKind::Cylinder, 0, sides == meshgen::c_segments ? 0 : std::max(3, sides)};
}

namespace meshgen {
namespace {

// A point of a profile that is turned about the Y axis: its distance from the axis, its height,
// its normal in the (radial, y) plane and the v texture coordinate.
struct ProfilePoint {
    float radius;
    float y;
    Vec2 normal;
    float v;
};

// Flips every triangle whose winding disagrees with its vertices' normals, so that the winding
// rule of the header holds whatever order a generator wrote the corners in.
void OrientOutward(MeshData& mesh) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[t]];
        const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
        Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0)
            std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

MeshData Lathe(const std::vector<ProfilePoint>& profile, int segments = c_segments) {
    MeshData mesh;
    const int columns = segments + 1;  // the seam column is doubled for its texture coordinate
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j < columns; ++j) {
            float angle = 2.0f * math::c_pi * static_cast<float>(j) / static_cast<float>(segments);
            float cs = std::cos(angle), sn = std::sin(angle);
            MeshVertex v;
            v.position = {p.radius * cs, p.y, p.radius * sn};
            v.normal = glm::normalize(Vec3(p.normal.x * cs, p.normal.y, p.normal.x * sn));
            v.uv = {static_cast<float>(j) / static_cast<float>(segments), p.v};
            mesh.vertices.push_back(v);
        }
    }
    auto at = [columns](size_t ring, int column) { return static_cast<uint32_t>(ring * columns + column); };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const ProfilePoint& p = profile[i];
        const ProfilePoint& q = profile[i + 1];
        // Two points in the same place (a hard edge: one position, two normals) make no surface.
        if (p.radius == q.radius && p.y == q.y) continue;
        for (int j = 0; j < segments; ++j) {
            uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
            if (p.radius == 0.0f) {
                mesh.indices.insert(mesh.indices.end(), {a, d, c});
            } else if (q.radius == 0.0f) {
                mesh.indices.insert(mesh.indices.end(), {a, b, c});
            } else {
                mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
            }
        }
    }
    OrientOutward(mesh);
    return mesh;
}

// A quarter circle of radius 0.5 about height `centerY`, from angle `from` to `to` (radians from
// the equator, -pi/2 is the bottom pole), in `rings` steps.
void AddArc(std::vector<ProfilePoint>& out, float centerY, float from, float to, int rings, float v0,
            float v1) {
    for (int k = 0; k <= rings; ++k) {
        float t = static_cast<float>(k) / static_cast<float>(rings);
        float phi = from + (to - from) * t;
        float radius = 0.5f * std::cos(phi);
        if (std::abs(phi) >= math::c_pi * 0.5f - 1e-6f) radius = 0.0f;  // exactly on the axis at a pole
        out.push_back(
            {radius, centerY + 0.5f * std::sin(phi), {std::cos(phi), std::sin(phi)}, v0 + (v1 - v0) * t});
    }
}

}  // namespace

MeshData Box() {
    MeshData mesh;
    // Each face: its outward normal and two edge directions u, v with cross(u, v) = normal.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& face : faces) {
        auto base = static_cast<uint32_t>(mesh.vertices.size());
        Vec3 n = face[0], u = face[1], v = face[2];
        if (glm::dot(glm::cross(u, v), n) < 0) std::swap(u, v);
        for (const auto& c : corners) {
            MeshVertex vertex;
            vertex.position = n * 0.5f + u * (0.5f * c[0]) + v * (0.5f * c[1]);
            vertex.normal = n;
            vertex.uv = {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f};
            mesh.vertices.push_back(vertex);
        }
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    OrientOutward(mesh);
    return mesh;
}

MeshData Sphere() {
    std::vector<ProfilePoint> profile;
    AddArc(profile, 0.0f, -math::c_pi * 0.5f, math::c_pi * 0.5f, c_sphereRings, 0.0f, 1.0f);
    return Lathe(profile);
}

MeshData Capsule(float height) {
    if (!std::isfinite(height)) height = 1.0f;
    float half = std::max(0.0f, height * 0.5f - 0.5f);  // from the centre to each cap's centre
    std::vector<ProfilePoint> profile;
    AddArc(profile, -half, -math::c_pi * 0.5f, 0.0f, c_capRings, 0.0f, 0.5f);
    AddArc(profile, half, 0.0f, math::c_pi * 0.5f, c_capRings, 0.5f, 1.0f);
    return Lathe(profile);
}

MeshData Cylinder(int sides) {
    std::vector<ProfilePoint> profile = {
        {0.0f, -0.5f, {0, -1}, 0.0f}, {0.5f, -0.5f, {0, -1}, 0.25f}, {0.5f, -0.5f, {1, 0}, 0.25f},
        {0.5f, 0.5f, {1, 0}, 0.75f},  {0.5f, 0.5f, {0, 1}, 0.75f},   {0.0f, 0.5f, {0, 1}, 1.0f},
    };
    return Lathe(profile, std::max(3, sides));
}

int CylinderSides(float pixelRadius) {
    // A polygon of n sides round a circle of radius r falls short of it by r (1 - cos(pi / n))
    // at its edges' middles.
    if (!(pixelRadius >= 0)) return c_segments;
    for (int sides : c_cylinderSides)
        if (pixelRadius * (1.0f - std::cos(math::c_pi / static_cast<float>(sides))) <= c_outlinePixels)
            return sides;
    return c_segments;
}

MeshData Plane() {
    MeshData mesh;
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners)
        mesh.vertices.push_back({{c[0], 0.0f, c[1]}, {0, 1, 0}, {c[0] + 0.5f, c[1] + 0.5f}});
    mesh.indices = {0, 1, 2, 0, 2, 3};
    OrientOutward(mesh);
    return mesh;
}

// The glow's disc: a fan of c_glowSides triangles round the centre in its XY plane, facing +Z,
// for a circle of radius 1; the renderer turns it to the eye. Its corners stand a little outside
// the circle and its edges' middles a little inside, so that it covers the circle's pixels at the
// size a glow is drawn.
MeshData GlowDisc() {
    MeshData mesh;
    const float corner = 0.5f * (1.0f + 1.0f / std::cos(math::c_pi / c_glowSides));
    mesh.vertices.push_back({{0.0f, 0.0f, 0.0f}, {0, 0, 1}, {0.0f, 0.0f}});
    for (int i = 0; i < c_glowSides; ++i) {
        const float angle = 2.0f * math::c_pi * static_cast<float>(i) / static_cast<float>(c_glowSides);
        const Vec2 at(corner * std::cos(angle), corner * std::sin(angle));
        mesh.vertices.push_back({{at.x, at.y, 0.0f}, {0, 0, 1}, at});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(c_glowSides); ++i)
        mesh.indices.insert(mesh.indices.end(), {0, 1 + i, 1 + (i + 1) % c_glowSides});
    return mesh;
}

MeshData Generate(const MeshKey& key) {
    switch (key.kind) {
        case MeshKind::Box:
            return Box();
        case MeshKind::Sphere:
            return Sphere();
        case MeshKind::Capsule:
            return Capsule(std::max(100, key.capsuleHundredths) / 100.0f);
        case MeshKind::Cylinder:
            return Cylinder(key.sides > 0 ? key.sides : c_segments);
        case MeshKind::Plane:
            return Plane();
        case MeshKind::Glow:
            return GlowDisc();
    }
    return Box();
}

}  // namespace meshgen

const MeshData& MeshLibrary::Get(const MeshKey& key) {
    // Pure geometry, the same in every run: kept for the process.
    static std::map<MeshKey, std::unique_ptr<MeshData>> cache;
    auto& slot = cache[key];
    if (!slot) slot = std::make_unique<MeshData>(meshgen::Generate(key));
    return *slot;
}

}  // namespace vx
