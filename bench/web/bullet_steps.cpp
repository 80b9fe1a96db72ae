// Bullet alone, as the web build's two wasm builds run it: two ragdolls of eleven capsules joined
// by cone-twist joints, thrown up from a floor every 50 steps, at the figure's 40 solver
// iterations, stepped at 60 Hz. Built for node by bench/web/run.sh against the Bullet built with
// WebAssembly SIMD and the one without; prints the time per game second (60 steps) of the steps.
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The world gets plain pointers to what the two owning lists hold, so everything must be taken out
// of it before a doll dies. Entry i of bodies and of start belong together; joint i - 1 links
// bodies i - 1 and i, so eleven bodies have ten joints.
struct Ragdoll {
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<btTransform> start;
};

void AddRagdoll(btDiscreteDynamicsWorld& world, btCollisionShape& shape, float x, Ragdoll& doll) {
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    for (int i = 0; i < 11; ++i) {
        btTransform at = btTransform::getIdentity();
        // Capsule 4 starts at x + 0.05 and y = 0.5 + 4 * 0.32 = 1.78. The 0.32 spacing is twice
        // the 0.16 pivot offset below, so linked pivots start at equal height, though up to 0.1
        // apart sideways.
        at.setOrigin(
            btVector3(x + 0.05f * static_cast<float>(i % 3), 0.5f + 0.32f * static_cast<float>(i), 0));
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
        info.m_startWorldTransform = at;
        info.m_angularDamping = 0.05f;
        doll.bodies.push_back(std::make_unique<btRigidBody>(info));
        // The throw moves a body about 0.103 per step (speed 6.18 over 60), above this 0.06
        // threshold, so continuous collision detection applies from the start.
        doll.bodies.back()->setCcdMotionThreshold(0.06f);
        doll.bodies.back()->setCcdSweptSphereRadius(0.1f);
        world.addRigidBody(doll.bodies.back().get());
        doll.start.push_back(at);
        if (i == 0) continue;
        btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
        a.setOrigin(btVector3(0, 0.16f, 0));
        b.setOrigin(btVector3(0, -0.16f, 0));
        auto joint = std::make_unique<btConeTwistConstraint>(*doll.bodies[i - 1], *doll.bodies[i], a, b);
        joint->setLimit(0.6f, 0.6f, 0.4f);
        joint->setOverrideNumSolverIterations(40);
        // True turns off collision between the linked pair: a capsule is 0.4 tall at 0.32 spacing,
        // so neighbours overlap and contacts would fight the joint.
        world.addConstraint(joint.get(), true);
        doll.joints.push_back(std::move(joint));
    }
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main() {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.getSolverInfo().m_numIterations = 40;
    btBoxShape floorShape(btVector3(30, 0.5f, 5));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    btTransform down = btTransform::getIdentity();
    // The box is 0.5 high each way from its centre, so this puts its top at y = 0.
    down.setOrigin(btVector3(0, -0.5f, 0));
    floor.setWorldTransform(down);
    world.addCollisionObject(&floor);
    btCapsuleShape capsule(0.1f, 0.2f);
    Ragdoll dolls[2];
    AddRagdoll(world, capsule, -1.0f, dolls[0]);
    AddRagdoll(world, capsule, 1.0f, dolls[1]);

    const int steps = 60 * 40;
    const double start = CpuSeconds();
    for (int step = 0; step < steps; ++step) {
        // Step 0 counts too, so the 2400 steps hold 48 throws, each from the stored poses.
        if (step % 50 == 0) {
            for (Ragdoll& doll : dolls) {
                for (size_t i = 0; i < doll.bodies.size(); ++i) {
                    doll.bodies[i]->setWorldTransform(doll.start[i]);
                    doll.bodies[i]->setLinearVelocity(btVector3(1.5f, 6.0f, 0));
                    doll.bodies[i]->setAngularVelocity(btVector3(0, 0, 2.0f));
                    // A body that fell asleep would otherwise ignore its new velocity.
                    doll.bodies[i]->activate(true);
                }
            }
        }
        // Zero substeps makes Bullet take exactly this one step, with no time carried over.
        world.stepSimulation(1.0f / 60.0f, 0);
    }
    const double seconds = CpuSeconds() - start;
    const btVector3 at = dolls[0].bodies[0]->getWorldTransform().getOrigin();
    std::printf("%.2f ms per game second over %d steps (pelvis at %.4f %.4f)\n",
                1000.0 * seconds / (steps / 60.0), steps, static_cast<double>(at.x()),
                static_cast<double>(at.y()));
    // Joints go before the bodies they refer to, and all before the world, which is destroyed
    // after the dolls.
    for (Ragdoll& doll : dolls) {
        for (auto& joint : doll.joints)
            world.removeConstraint(joint.get());
        for (auto& body : doll.bodies)
            world.removeRigidBody(body.get());
    }
    world.removeCollisionObject(&floor);
    return 0;
}
