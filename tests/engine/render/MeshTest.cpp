#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace vx {
namespace {

using namespace meshgen;

// Positions rounded so that the copies of a vertex at a seam or a hard edge are one point.
std::tuple<long, long, long> Weld(const Vec3& p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Every edge of the welded mesh is used by exactly two triangles, once in each direction: the
// surface has no holes and its triangles agree on which side is out.
bool IsClosed(const MeshData& mesh) {
    std::map<std::tuple<long, long, long>, int> ids;
    auto id = [&](uint32_t index) {
        auto [it, inserted] = ids.emplace(Weld(mesh.vertices[index].position), static_cast<int>(ids.size()));
        return it->second;
    };
    std::map<std::pair<int, int>, int> directed;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        int a = id(mesh.indices[t]), b = id(mesh.indices[t + 1]), c = id(mesh.indices[t + 2]);
        if (a == b || b == c || a == c) return false;  // no degenerate triangles either
        directed[{a, b}]++;
        directed[{b, c}]++;
        directed[{c, a}]++;
    }
    for (auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1) return false;
    }
    return true;
}

// Volume by the divergence theorem: positive for a closed surface whose triangles wind outward.
double SignedVolume(const MeshData& mesh) {
    double v = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        glm::dvec3 a = mesh.vertices[mesh.indices[t]].position,
                   b = mesh.vertices[mesh.indices[t + 1]].position,
                   c = mesh.vertices[mesh.indices[t + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

struct ShapeCase {
    const char* name;
    MeshKey key;
    size_t vertices;
    size_t triangles;
    bool closed;
    double volume;  // of the closed shape; 0 for the plane
    Vec3 halfExtents;
};

TEST(MeshTest, GeneratedShapesAreClosedOutwardUnitNormalAndTheRightSize) {
    const double pi = 3.14159265358979;
    const int s = c_segments, r = c_sphereRings, cap = c_capRings;
    const ShapeCase cases[] = {
        {"box", {MeshKind::Box}, 24, 12, true, 1.0, {0.5f, 0.5f, 0.5f}},
        {"sphere",
         {MeshKind::Sphere},
         size_t((r + 1) * (s + 1)),
         size_t(s * (2 * r - 2)),
         true,
         pi / 6,
         {0.5f, 0.5f, 0.5f}},
        {"cylinder",
         {MeshKind::Cylinder},
         size_t(6 * (s + 1)),
         size_t(4 * s),
         true,
         pi / 4,
         {0.5f, 0.5f, 0.5f}},
        // Height 2 per unit of diameter: a tube of length 1 between two half spheres.
        {"capsule",
         MeshKey::Capsule(2.0f),
         size_t(2 * (cap + 1) * (s + 1)),
         size_t(4 * cap * s),
         true,
         pi / 4 + pi / 6,
         {0.5f, 1.0f, 0.5f}},
        // A capsule no taller than wide is a sphere: no tube between the caps.
        {"short capsule",
         MeshKey::Capsule(0.5f),
         size_t(2 * (cap + 1) * (s + 1)),
         size_t(s * (4 * cap - 2)),
         true,
         pi / 6,
         {0.5f, 0.5f, 0.5f}},
        {"cylinder of 16 sides",
         MeshKey::Cylinder(16),
         size_t(6 * 17),
         size_t(4 * 16),
         true,
         pi / 4,
         {0.5f, 0.5f, 0.5f}},
        {"plane", {MeshKind::Plane}, 4, 2, false, 0.0, {0.5f, 0.0f, 0.5f}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData mesh = Generate(c.key);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        EXPECT_EQ(IsClosed(mesh), c.closed);
        if (c.closed) {
            // Round shapes are polygons: a little smaller than the true solid.
            EXPECT_GT(SignedVolume(mesh), c.volume * 0.97);
            EXPECT_LE(SignedVolume(mesh), c.volume * 1.0001);
        }
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : mesh.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(hi[axis], c.halfExtents[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(lo[axis], -c.halfExtents[axis], 1e-5f) << "axis " << axis;
        }
        // Each triangle faces the way its corners' normals point.
        for (size_t t = 0; t < mesh.indices.size(); t += 3) {
            const MeshVertex &a = mesh.vertices[mesh.indices[t]], &b = mesh.vertices[mesh.indices[t + 1]],
                             &d = mesh.vertices[mesh.indices[t + 2]];
            Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << t / 3;
        }
    }
}

TEST(MeshTest, PlaneFacesUpAndSphereNormalsPointAwayFromTheCentre) {
    for (const MeshVertex& v : Plane().vertices)
        EXPECT_EQ(v.normal, Vec3(0, 1, 0));
    for (const MeshVertex& v : Sphere().vertices) {
        EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-5f);
        EXPECT_NEAR(glm::dot(v.normal, glm::normalize(v.position)), 1.0f, 1e-4f);
    }
}

TEST(MeshTest, CapsuleKeysRoundToHundredthsAndTheLibraryMakesEachMeshOnce) {
    EXPECT_EQ(MeshKey::Capsule(2.0f), MeshKey::Capsule(2.004f));
    EXPECT_NE(MeshKey::Capsule(2.0f), MeshKey::Capsule(2.01f));
    EXPECT_EQ(MeshKey::Capsule(0.3f).capsuleHundredths, 100);
    EXPECT_EQ(MeshKey::Capsule(std::nanf("")).capsuleHundredths, 100);
    EXPECT_EQ(&MeshLibrary::Get(MeshKey::Capsule(3.0f)), &MeshLibrary::Get(MeshKey::Capsule(3.0f)));
    EXPECT_EQ(&MeshLibrary::Get({MeshKind::Box}), &MeshLibrary::Get({MeshKind::Box}));
}

TEST(MeshTest, CylinderSidesKeepTheOutlineWithinHalfAPixelOfTheCircle) {
    // Radius on screen in pixels -> sides.
    const std::pair<float, int> cases[] = {{0.0f, 8},   {6.0f, 8},   {7.0f, 12},   {22.0f, 16},
                                           {26.0f, 16}, {27.0f, 24}, {500.0f, 24}, {std::nanf(""), 24}};
    for (const auto& [radius, sides] : cases) {
        SCOPED_TRACE(radius);
        EXPECT_EQ(CylinderSides(radius), sides);
    }
    // The full count is the plain cylinder's key; fewer sides are a mesh of their own.
    EXPECT_EQ(MeshKey::Cylinder(c_segments), MeshKey{MeshKind::Cylinder});
    EXPECT_NE(MeshKey::Cylinder(16), MeshKey{MeshKind::Cylinder});
    EXPECT_EQ(Generate(MeshKey::Cylinder(8)).triangleCount(), 32u);
}

}  // namespace
}  // namespace vx
