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

namespace vx {
namespace {

// Flat ground from x = -200 to 200 with its top at y = 0, and the figure standing on it.
constexpr const char* c_scene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 40]}]},
    {"name": "Ragdoll", "figure": "figures/ragdoll.json"}]})";

class FigureSimulationTest : public ::testing::Test {
protected:
    FigureSimulationTest() : m_content(c_scene) {
        App& app = m_content.Start(Time::c_fixedDeltaTime,
                                   [](App& a) { a.AddModule(std::make_unique<PhysicsModule>()); });
        m_figure = app.world().Find("Ragdoll")->GetComponent<Figure>();
        app.RunFor(Time::c_fixedDeltaTime);  // the bodies and joints enter the simulation
    }

    Rigidbody* Body(const char* bone) const { return m_figure->bone(bone)->GetComponent<Rigidbody>(); }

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
