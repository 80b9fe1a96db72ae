// The shipped rag-doll under the game's launches and at rest, simulated by the physics module.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/App.h"
#include "engine/Time.h"
#include "engine/figures/Figure.h"
#include "engine/figures/ScratchContent.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "support/BodyDistance.h"

namespace vx {
namespace {

// Flat ground from x = -200 to 200 with its top at y = 0, the figure standing on it, and a
// low kinematic platform 3 m to its left (moved only by the tests that use it).
constexpr const char* c_scene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 40]}]},
    {"name": "Platform", "position": [-3, 0.15, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "size": [2, 0.3, 5]}]},
    {"name": "Ragdoll", "figure": "figures/ragdoll.json"}]})";

using test_support::Distance;

class FigureSimulationTest : public ::testing::Test {
protected:
    FigureSimulationTest() : m_content(c_scene) {
        App& app = m_content.Start(Time::c_fixedDeltaTime,
                                   [](App& a) { a.AddModule(std::make_unique<PhysicsModule>()); });
        m_figure = app.world().Find("Ragdoll")->GetComponent<Figure>();
        app.RunFor(Time::c_fixedDeltaTime);  // the bodies and joints enter the simulation
    }

    Rigidbody* Body(const char* bone) const { return m_figure->bone(bone)->GetComponent<Rigidbody>(); }
    Rigidbody* Platform() { return m_content.app().world().Find("Platform")->GetComponent<Rigidbody>(); }

    void Restart() {
        m_content.Start(Time::c_fixedDeltaTime,
                        [](App& a) { a.AddModule(std::make_unique<PhysicsModule>()); });
        m_figure = m_content.app().world().Find("Ragdoll")->GetComponent<Figure>();
        m_content.app().RunFor(Time::c_fixedDeltaTime);
    }

    /// How deep the two most overlapping parts that are not jointed together overlap (m, 0 if
    /// none do).
    float DeepestOverlapOfUnjointedParts() const {
        float deepest = 0;
        const auto& bones = m_figure->definition()->bones();
        for (size_t i = 0; i < bones.size(); ++i)
            for (size_t j = i + 1; j < bones.size(); ++j) {
                if (bones[j].parent == bones[i].name || bones[i].parent == bones[j].name) continue;
                deepest =
                    std::max(deepest, -Distance(*Body(bones[i].name.c_str()), *Body(bones[j].name.c_str())));
            }
        return deepest;
    }

    /// How deep any part of the figure overlaps the platform (m, 0 if none does).
    float DeepestOverlapWithPlatform() {
        float deepest = 0;
        for (Rigidbody* b : m_figure->bodies())
            deepest = std::max(deepest, -Distance(*b, *Platform()));
        return deepest;
    }

    /// The largest distance between a bone's pivot and the point of its parent it is jointed to.
    float WorstJointGap() const {
        float worst = 0;
        for (const BoneDefinition& def : m_figure->definition()->bones()) {
            if (def.name == "hips") continue;
            const Transform& bone = m_figure->bone(def.name)->transform();
            Vec3 onParent = bone.parent()->TransformPoint(def.position);
            worst = std::max(worst, glm::length(bone.position() - onParent));
        }
        return worst;
    }

    bool AllFinite() const {
        for (Rigidbody* b : m_figure->bodies()) {
            Vec3 p = b->position(), v = b->velocity();
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(p[i]) || !std::isfinite(v[i])) return false;
        }
        return true;
    }

    bool AtRest() const {
        for (Rigidbody* b : m_figure->bodies())
            if (!b->IsSleeping() && glm::length(b->velocity()) >= 0.05f) return false;
        return true;
    }

    test_support::ScratchContent m_content;
    Figure* m_figure = nullptr;
};

TEST_F(FigureSimulationTest, StaysInOnePieceThroughLaunchesAndThrows) {
    struct Launch {
        const char* what;
        Vec3 pelvis;
        float othersShare;  // the other bodies get this share of the pelvis's velocity
        bool spineToo;      // a trampoline throw sets the spine like the pelvis
    };
    for (const Launch& launch : {
             Launch{"strongest swipe", {-40.5f, 13, 0}, 0.2f, false},
             Launch{"swipe straight up", {0, 40.5f, 0}, 0.2f, false},
             Launch{"default swipe to the right", {19.09f, 19.09f, 0}, 0.2f, false},
             Launch{"fast trampoline throw", {-14.4f, 13, 0}, 0.5f, true},
         }) {
        SCOPED_TRACE(launch.what);
        // Back on its feet at the origin, at rest.
        m_content.Start(Time::c_fixedDeltaTime,
                        [](App& a) { a.AddModule(std::make_unique<PhysicsModule>()); });
        m_figure = m_content.app().world().Find("Ragdoll")->GetComponent<Figure>();
        m_content.app().RunFor(Time::c_fixedDeltaTime);

        for (Rigidbody* b : m_figure->bodies())
            b->SetVelocity(launch.pelvis * launch.othersShare);
        if (launch.spineToo) Body("spine2")->SetVelocity(launch.pelvis);
        Body("hips")->SetVelocity(launch.pelvis);

        // The launch itself must not pull the figure apart; the impacts of the landings that
        // follow may open a joint briefly, but never tear it, and it closes again.
        float worstInLaunch = 0, worst = 0;
        for (int step = 0; step < 250; ++step) {
            m_content.app().RunFor(Time::c_fixedDeltaTime);
            ASSERT_TRUE(AllFinite()) << "step " << step;
            if (step < 25) worstInLaunch = std::max(worstInLaunch, WorstJointGap());
            worst = std::max(worst, WorstJointGap());
        }
        EXPECT_LT(worstInLaunch, 0.05f) << "the launch stretched the joints";
        EXPECT_LT(worst, 0.3f) << "a landing tore a joint";
        EXPECT_LT(WorstJointGap(), 0.05f) << "joints closed again after 5 s";
        Vec3 pelvis = Body("hips")->position();
        EXPECT_GT(pelvis.y, -0.05f) << "fell through the ground";
        if (launch.pelvis.x != 0) {
            EXPECT_GT(pelvis.x * launch.pelvis.x, 0) << "travelled the launch's way";
        }
    }
}

TEST_F(FigureSimulationTest, LimbsDoNotFoldThroughEachOtherAndJointsStayClosed) {
    // Launches and a fall head first from 3 m leave a heap whose limbs lie against each other and
    // against the body, not inside them.
    struct Case {
        const char* what;
        Vec3 pelvis;     // launch velocity of the pelvis; the others get a fifth
        float dropFrom;  // or a fall head first from this height
    };
    for (const Case& c :
         {Case{"strongest swipe", {-40.5f, 13, 0}, 0}, Case{"default swipe", {19.09f, 19.09f, 0}, 0},
          Case{"straight up", {0, 40.5f, 0}, 0}, Case{"fall head first", {0, 0, 0}, 3}}) {
        SCOPED_TRACE(c.what);
        Restart();
        if (c.dropFrom > 0) {
            m_figure->root()->transform().SetPosition({0, c.dropFrom, 0});
            m_figure->root()->transform().SetRotation(glm::angleAxis(2.5f, Vec3(0, 0, 1)));
        } else {
            Body("hips")->SetConstraints(RigidbodyConstraints::FreezePositionZ);
            for (Rigidbody* b : m_figure->bodies())
                b->SetVelocity(c.pelvis * 0.2f);
            Body("hips")->SetVelocity(c.pelvis);
        }
        float worstGap = 0;
        int overlapping = 0;  // steps with parts deeper than 3 cm inside each other
        for (int step = 0; step < 400; ++step) {
            m_content.app().RunFor(Time::c_fixedDeltaTime);
            worstGap = std::max(worstGap, WorstJointGap());
            overlapping += DeepestOverlapOfUnjointedParts() > 0.03f ? 1 : 0;
        }
        EXPECT_TRUE(AtRest());
        EXPECT_LT(DeepestOverlapOfUnjointedParts(), 0.01f) << "the heap at rest";
        EXPECT_LT(overlapping, 25) << "only brief overlaps in the impacts";
        EXPECT_LT(worstGap, 0.2f);
        EXPECT_LT(WorstJointGap(), 0.01f) << "joints closed at rest";
    }
}

TEST_F(FigureSimulationTest, AMovingPlatformPushesAFigureLyingInItsWay) {
    // Let the figure fall and come to rest, then drive the platform through where it lies.
    for (Rigidbody* b : m_figure->bodies())
        b->SetVelocity({0.3f, 0, 0});
    m_content.app().RunFor(5.0);
    ASSERT_TRUE(AtRest());
    float lowestX = 1e9f;
    for (Rigidbody* b : m_figure->bodies())
        lowestX = std::min(lowestX, b->position().x);
    Vec3 p(-3, 0.15f, 0);
    float deepest = 0;
    for (int step = 0; step < 300; ++step) {  // 6 s at 4/3 m/s: 8 m to the right
        p.x += 4.0f / 3.0f * Time::c_fixedDeltaTime;
        Platform()->MovePosition(p);
        m_content.app().RunFor(Time::c_fixedDeltaTime);
        deepest = std::max(deepest, DeepestOverlapWithPlatform());
    }
    EXPECT_LT(deepest, 0.03f) << "the platform cut into the figure";
    for (Rigidbody* b : m_figure->bodies())
        EXPECT_GT(b->position().x, p.x + 0.9f) << b->gameObject().name() << " is left behind or inside";
    EXPECT_LT(WorstJointGap(), 0.05f);
}

TEST_F(FigureSimulationTest, AMovingPlatformCarriesAFigureThatLandsOnIt) {
    Vec3 p(-3, 0.15f, 0);
    // Dropped flat onto it, lying along it (head to the left).
    m_figure->root()->transform().SetPosition({-2.15f, 0.5f, 0});
    m_figure->root()->transform().SetRotation(glm::angleAxis(1.5708f, Vec3(0, 0, 1)));
    for (int step = 0; step < 300; ++step) {  // 6 s at 1/3 m/s to the right
        p.x += 1.0f / 3.0f * Time::c_fixedDeltaTime;
        Platform()->MovePosition(p);
        m_content.app().RunFor(Time::c_fixedDeltaTime);
        if (step > 100) {
            EXPECT_LT(DeepestOverlapWithPlatform(), 0.03f) << "step " << step;
        }
    }
    // Still on top of it, riding along.
    EXPECT_GT(Body("hips")->position().y, 0.3f);
    EXPECT_NEAR(Body("hips")->position().x, p.x, 1.0f);
    EXPECT_NEAR(Body("hips")->velocity().x, 1.0f / 3.0f, 0.1f);
}

TEST_F(FigureSimulationTest, CollapsesAndComesToRestOnFlatGround) {
    // A perfectly upright, symmetric figure could stand balanced; lean it a little, as letting
    // go of the start pose does.
    for (Rigidbody* b : m_figure->bodies())
        b->SetVelocity({0, 0, 0.3f});
    // It folds at the knees, tips over and settles its limbs, which do not pass through each
    // other, within a few seconds.
    m_content.app().RunFor(5.0);
    EXPECT_TRUE(AllFinite());
    EXPECT_TRUE(AtRest());
    float y = Body("hips")->position().y;
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, 0.6f) << "a rag doll does not stay standing";
    EXPECT_LT(WorstJointGap(), 0.05f);
}

TEST_F(FigureSimulationTest, AFigureAtRestSleepsAndAPushWakesIt) {
    for (Rigidbody* b : m_figure->bodies())
        b->SetVelocity({0, 0, 0.3f});
    m_content.app().RunFor(5.0);
    for (Rigidbody* b : m_figure->bodies())
        ASSERT_TRUE(b->IsSleeping()) << b->gameObject().name();
    Body("hips")->SetVelocity({-10, 5, 0});
    m_content.app().RunFor(Time::c_fixedDeltaTime);
    for (Rigidbody* b : m_figure->bodies())
        EXPECT_FALSE(b->IsSleeping()) << b->gameObject().name();
    EXPECT_GT(Body("hips")->position().y, 0.15f);
}

TEST_F(FigureSimulationTest, SettlesAfterALaunch) {
    for (Rigidbody* b : m_figure->bodies())
        b->SetVelocity(Vec3(-27, 13, 0) * 0.2f);
    Body("hips")->SetVelocity({-27, 13, 0});
    m_content.app().RunFor(6.0);
    EXPECT_TRUE(AtRest());
}

}  // namespace
}  // namespace vx
