#pragma once
// Builds the Bullet side of the physics records: collision shapes from colliders, a body's
// compound of the colliders on its object and below, its centre of mass and inertia, its
// material and damping, static colliders and joint constraints.
//
// Mass: a body's colliders share its mass by volume; the centre of mass is their
// volume-weighted centre. A body whose only collider sits on its own object uses that shape
// directly; any other gets a compound with the shapes placed about the centre of mass. Inertia:
// the full tensor of the shapes; a compound whose tensor is not diagonal in its object's axes
// turns in Bullet in the tensor's principal axes (the object's pose is turned back on write-back).

#include <btBulletDynamicsCommon.h>

#include "engine/MathUtil.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsInternals.h"

namespace vx {

class BulletWorld;

class PhysicsInternals::BodyBuilder {
public:
    BodyBuilder(BulletWorld& world, PhysicsScene& scene) : m_world(world), m_scene(scene) {}

    /// (Re)builds a body from its colliders at its object's pose, keeping its velocity, and puts
    /// it (with its triggers and joints) into the world.
    void RebuildBody(BodyEntry& be);
    /// Mass, damping, gravity, frozen axes, CCD and material from the Rigidbody's fields.
    void ApplyProps(BodyEntry& be);
    /// A collider without a body: its own static collision object.
    void BuildStatic(ColliderEntry& ce);
    /// Creates the joint's constraint between its bodies (je.a, je.b set) from their rest pose.
    void CreateJoint(JointEntry& je);
    /// Moves the triggers that ride on a body to its pose.
    void PlaceTriggers(BodyEntry& be);

    /// The Bullet pose of a body whose object stands at `position`, `rotation`: at its centre of
    /// mass, turned into its principal axes if it has its own.
    static btTransform BodyTransformFor(const BodyEntry& be, const Vec3& position, const Quat& rotation);
    /// The object rotation behind a Bullet body's pose (the inverse of BodyTransformFor's turn).
    static Quat ObjectRotationFor(const BodyEntry& be, const btTransform& pose);

    /// True once after a Bullet body was created since the last call: the ignored pairs are to
    /// be applied again.
    bool TakeNewBodies() {
        bool any = m_newBodies;
        m_newBodies = false;
        return any;
    }

private:
    BulletWorld& m_world;
    PhysicsScene& m_scene;
    bool m_newBodies = false;
};

}  // namespace vx
