#pragma once
// Generated primitive meshes: box, sphere, capsule, cylinder and plane, built once per shape and
// kept for the run's lifetime in a cache that the renderers share.
//
// Every mesh sits at the origin in its own space, in the world's left-handed convention:
//   Box       unit cube, extents -0.5..0.5 on every axis
//   Sphere    diameter 1
//   Capsule   diameter 1, total height `capsuleHeight` (>= 1, caps included), along Y
//   Cylinder  diameter 1, height 1, along Y, flat caps
//   Plane     1 x 1 in X and Z, facing +Y (one-sided)
// A renderer scales them to the wanted size with the object's matrix; only the capsule cannot be
// scaled that way (its caps must stay round), so its height per unit of diameter is part of the
// mesh key, rounded to hundredths.
//
// Triangles wind so that cross(b - a, c - a) points out of the shape, which in the left-handed
// world reads clockwise on screen for a face turned toward the viewer. Normals are unit length.

#include <cstdint>
#include <vector>

#include "engine/MathUtil.h"

namespace vx {

// Glow: a see-through ball of light drawn as a disc that faces the eye and is shaded as the
// ball it stands for (a few triangles instead of a sphere's hundreds, and the same look).
enum class MeshKind : int { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4, Glow = 5 };

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    size_t triangleCount() const { return indices.size() / 3; }
};

/// Which generated mesh: a kind, and for capsules the height per unit of diameter.
struct MeshKey {
    MeshKind kind = MeshKind::Box;
    /// Capsules only: total height / diameter, in hundredths (100 = a sphere). 0 for the rest.
    int capsuleHundredths = 0;
    /// Cylinders only: sides around the axis; 0 for meshgen::c_segments.
    int sides = 0;

    bool operator==(const MeshKey&) const = default;
    auto operator<=>(const MeshKey&) const = default;

    /// The key of a capsule of this height per unit of diameter (below 1 counts as 1).
    static MeshKey Capsule(float heightPerDiameter);
    /// The key of a cylinder with this many sides (meshgen::CylinderSides picks them).
    static MeshKey Cylinder(int sides);
};

namespace meshgen {

/// Segments around the Y axis of the round shapes, and rings from pole to pole of a sphere.
constexpr int c_segments = 24;
constexpr int c_sphereRings = 16;
/// Rings of each capsule cap (pole to equator).
constexpr int c_capRings = 8;
/// Sides of a glow's disc.
constexpr int c_glowSides = 16;
/// A cylinder small on screen is drawn with fewer sides: the fewest of c_cylinderSides whose
/// outline stays within c_outlinePixels of the true circle's at that radius on screen (at
/// 540 by 960 a coin is about 22 pixels across its radius: 16 sides), else c_segments.
constexpr int c_cylinderSides[] = {8, 12, 16};
constexpr float c_outlinePixels = 0.5f;
/// The sides to draw a cylinder with whose round edge is `pixelRadius` pixels on screen.
int CylinderSides(float pixelRadius);

MeshData Box();
MeshData Sphere();
MeshData Capsule(float height);
/// With `sides` sides around the axis (at least 3).
MeshData Cylinder(int sides = c_segments);
MeshData Plane();
MeshData Generate(const MeshKey& key);

}  // namespace meshgen

/// The generated meshes of the run, made on first use.
class MeshLibrary {
public:
    static const MeshData& Get(const MeshKey& key);
};

}  // namespace vx
