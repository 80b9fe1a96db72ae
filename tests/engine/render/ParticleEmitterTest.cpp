/*
 * Drives particle emitters through scenes built from JSON and checks them in two ways: by the
 * emitter's own count and by the child objects that show the particles. Each test starts its
 * scene, advances it in fixed steps of 0.02 s and then reads sizes, colours and positions from the
 * children. Spent particles stay as switched-off children for reuse, so the number of children and
 * the number in flight can differ. Values that vary from particle to particle are checked against
 * bounds, not exact figures.
 */
#include "engine/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

/// Particles in flight: the emitter's particle objects that are switched on.
size_t Particles(GameObject& emitter) {
    size_t n = 0;
    // Reads the child's own switch, so a particle left on would still be counted when the
    // emitter's object is off.
    for (const auto& child : emitter.children())
        if (child->name() == "Particle" && !child->IsDestroyed() && child->activeSelf()) ++n;
    return n;
}

TEST(ParticleEmitterTest, ABurstFliesFadesAndEndsAndItsObjectSwitchesOff) {
    // The object starts switched off, so starting the scene sends nothing out and the burst comes
    // from SetActive below.
    WorldScene scene(Json::array({{{"name", "Puff"},
                                   {"active", false},
                                   {"components",
                                    {{{"type", "ParticleEmitter"},
                                      {"burst", 12},
                                      {"lifetime", 0.5},
                                      {"speed", 2},
                                      {"gravity", 9.81},
                                      {"size", 0.1},
                                      {"endSize", 0.3},
                                      {"colors", {{1, 1, 1, 0.8}}},
                                      {"deactivateWhenDone", true}}}}}}));
    ASSERT_TRUE(scene.Start());
    GameObject& puff = *scene.world().roots().front();
    puff.SetActive(true);
    auto* emitter = puff.GetComponent<ParticleEmitter>();
    // No step has run yet: switching the object on is enough to send the whole burst.
    EXPECT_EQ(emitter->ParticleCount(), 12u);
    scene.Steps(10);  // 0.2 s: on their way, grown, fading
    // Must hold before the loop below, which would pass without checking anything if there were no
    // children.
    ASSERT_EQ(Particles(puff), 12u);
    for (const auto& child : puff.children()) {
        const auto* mesh = child->GetComponent<MeshRenderer>();
        EXPECT_GT(mesh->size.x, 0.1f);
        EXPECT_LT(mesh->color.a, 0.8f);
        EXPECT_GT(glm::length(child->transform().position()), 0.1f);
    }
    // 40 steps in all, 0.8 s.
    scene.Steps(30);  // past the longest life (0.6 s)
    EXPECT_EQ(emitter->ParticleCount(), 0u);
    EXPECT_FALSE(puff.activeSelf()) << "a finished burst switches its object off";
    scene.Steps(1);
    EXPECT_EQ(Particles(puff), 0u) << "nothing is left behind";
    // Shown again, it bursts again, with the objects of the first burst.
    puff.SetActive(true);
    EXPECT_EQ(emitter->ParticleCount(), 12u);
    EXPECT_EQ(Particles(puff), 12u);
    // Counts switched-off children too, so a second burst that made new objects would give 24
    // here.
    EXPECT_EQ(puff.children().size(), 12u) << "the spent particles' objects are sent off again";
}

TEST(ParticleEmitterTest, StretchedParticlesAreStreaksAlongTheDirectionOfFlight) {
    // Equal start and end sizes keep the width at 0.1 whatever a particle's age, so the length is
    // 0.1 * 5 = 0.5.
    WorldScene scene(Json::array({{{"name", "Stream"},
                                   {"components",
                                    {{{"type", "ParticleEmitter"},
                                      {"burst", 4},
                                      {"lifetime", 1.0},
                                      {"speed", 1},
                                      {"direction", {0, 0, 1}},
                                      {"size", 0.1},
                                      {"endSize", 0.1},
                                      {"stretch", 5},
                                      {"mesh", "box"}}}}}}));
    ASSERT_TRUE(scene.Start());
    // 0.1 s of a life of about 1 s, so all four are still in flight.
    scene.Steps(5);
    GameObject& stream = *scene.world().roots().front();
    ASSERT_EQ(Particles(stream), 4u);
    for (const auto& child : stream.children()) {
        // The size lies in the particle's own axes, with Z as its length, so the check holds
        // whichever way each one flies.
        const Vec3 size = child->GetComponent<MeshRenderer>()->size;
        EXPECT_NEAR(size.x, 0.1f, 1e-5f);
        EXPECT_NEAR(size.y, 0.1f, 1e-5f);
        EXPECT_NEAR(size.z, 0.5f, 1e-5f) << "five times as long as wide, along the flight";
    }
}

TEST(ParticleEmitterTest, AStreamKeepsAboutRateTimesLifetimeParticlesInsideItsBox) {
    // 40 a second living 0.5 s gives about 20 at once. Without spread or random speed they move
    // only along Z, so X and Y stay within the box's half sizes, 2 and 1.
    WorldScene scene(Json::array({{{"name", "Stream"},
                                   {"components",
                                    {{{"type", "BoxCollider"}, {"size", {4, 2, 6}}},
                                     {{"type", "ParticleEmitter"},
                                      {"rate", 40},
                                      {"lifetime", 0.5},
                                      {"speed", 1},
                                      {"speedRandom", 0},
                                      {"direction", {0, 0, 1}},
                                      {"spread", 0},
                                      {"boxFromCollider", true}}}}}}));
    ASSERT_TRUE(scene.Start());
    GameObject& stream = *scene.Find("Stream");
    auto* emitter = stream.GetComponent<ParticleEmitter>();
    EXPECT_NEAR(static_cast<double>(emitter->ParticleCount()), 20.0, 1.0) << "full from the start";
    for (int second = 0; second < 3; ++second) {
        // One second, about two lifetimes, so the particles present at the start have been
        // replaced by each check.
        scene.Steps(50);
        EXPECT_NEAR(static_cast<double>(emitter->ParticleCount()), 20.0, 6.0);
    }
    for (const auto& child : stream.children()) {
        const Vec3 p = child->transform().position();
        EXPECT_LE(std::abs(p.x), 2.0f + 1e-4f);
        EXPECT_LE(std::abs(p.y), 1.0f + 1e-4f);
        // Half the box's depth, 3, plus 1 m/s for the longest life of 0.6 s.
        EXPECT_LE(std::abs(p.z), 3.0f + 0.6f + 1e-4f) << "drifting along +Z by at most a life's way";
    }
}

}  // namespace
}  // namespace vx
