#pragma once
// The physics folder's own classes, the only code that reaches the physics components' private
// state (their Bullet objects, pending moves and forces, dirty flags, the last two step poses).
//
// Rigidbody, Collider and the joints name one friend, PhysicsInternals; the classes that build,
// step and report the simulation are its members, so the list of who may look inside is written
// once, here. Everything else, game code included, goes through the components' public API.
// The usual names (vx::PhysicsModule, vx::BodyBuilder, ...) stay, as aliases.

namespace vx {

struct PhysicsInternals {
    class PhysicsModule;  // the engine module: the world, the step, the queries
    class BodyBuilder;    // Bullet shapes, bodies and constraints from the components
    class PhysicsScene;   // the records of the scene's bodies, colliders and joints
    class PhysicsSync;    // components to Bullet before a step, poses back after it
    class ContactEvents;  // contact and trigger events after the step
};

using PhysicsModule = PhysicsInternals::PhysicsModule;
using BodyBuilder = PhysicsInternals::BodyBuilder;
using PhysicsScene = PhysicsInternals::PhysicsScene;
using PhysicsSync = PhysicsInternals::PhysicsSync;
using ContactEvents = PhysicsInternals::ContactEvents;

}  // namespace vx
