// The player's figure and the courses' moving platforms: a platform that runs into the figure
// pushes it and one it lies on carries it; no limb stays sunk in the platform, the figure's pieces
// stay joined, and the next swipe is a real jump.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/figures/Figure.h"
#include "game/figures/FigureRun.h"
#include "support/BodyDistance.h"

namespace vx {
namespace {

using test_support::FigureRun;
using test_support::FigureRunOptions;
using Json = nlohmann::json;

constexpr const char* c_hips = "Player/Ragdoll/root/hips";

Json Box(const std::string& name, const Json& position, const Json& size) {
    return {
        {"name", name}, {"position", position}, {"components", {{{"type", "BoxCollider"}, {"size", size}}}}};
}

/// A kinematic platform as the courses build it, moving to and fro between two points.
Json Platform(const Json& from, const Json& to, const Json& size, float moveTime) {
    return Json::array({{{"name", "Platform"},
                         {"position", from},
                         {"components",
                          {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                           {{"type", "BoxCollider"}, {"size", size}},
                           {{"type", "PlatformMoveBetweenPoints"},
                            {"m_movedRigidbogy", "Platform#Rigidbody"},
                            {"MovePoints", {"PlatformPoint0", "PlatformPoint1"}},
                            {"LoopMode", 1},
                            {"MoveTime", moveTime}}}}},
                        {{"name", "PlatformPoint0"}, {"position", from}},
                        {{"name", "PlatformPoint1"}, {"position", to}}});
}

/// A ledge from x = -2 to 3 over a pit 4 m deep, a far ledge from x = -30 to -16, and a platform
/// in the pit whose top is level with both, running at 2 m/s from the near ledge 9 m away and back,
/// as the courses have them.
Json Pit() {
    Json ground =
        Json::array({Box("Ledge", {0.5, -0.5, 0}, {5, 1, 8}), Box("FarLedge", {-23, -0.5, 0}, {14, 1, 8}),
                     Box("PitFloor", {-9, -4.5, 0}, {30, 1, 8})});
    for (const Json& o : Platform({-3.5, -0.15, 0}, {-12.5, -0.15, 0}, {3, 0.3, 5}, 4.5f))
        ground.push_back(o);
    return ground;
}

/// The floor with a low slider on it that runs at 2 m/s through where the figure stands and back.
Json Slider() {
    Json ground = Json::array({Box("Floor", {-10, -0.5, 0}, {60, 1, 8})});
    for (const Json& o : Platform({-5, 0.15, 0}, {4, 0.15, 0}, {2, 0.3, 5}, 4.5f))
        ground.push_back(o);
    return ground;
}

/// The floor with a lift on it that rises 3 m in 2.5 s and comes down again.
Json Lift() {
    Json ground = Json::array({Box("Floor", {-10, -0.5, 0}, {60, 1, 8})});
    for (const Json& o : Platform({-5, 0.15, 0}, {-5, 3.15, 0}, {3, 0.3, 5}, 2.5f))
        ground.push_back(o);
    return ground;
}

struct Measures {
    float deepest = 0;    // m, any part inside the platform
    int longestSunk = 0;  // steps in a row with a part more than 2 cm inside it
    float worstGap = 0;   // m, a bone's pivot from its point on the parent
};

class Watch {
public:
    explicit Watch(FigureRun& run)
        : m_run(run),
          m_figure(*run.Find("Player/Ragdoll").GetComponent<Figure>()),
          m_platform(run.Body("Platform")),
          m_platformWas(m_platform.position()) {}

    void Steps(int steps) {
        for (int i = 0; i < steps; ++i) {
            m_run.Seconds(Time::c_fixedDeltaTime);
            float deepest = 0;
            for (Rigidbody* b : m_figure.bodies())
                deepest = std::max(deepest, -test_support::Distance(*b, m_platform));
            // A kinematic platform reaches the pose of a step only as the next step begins, and
            // what rides on it has moved on already: one step's travel of the platform is no cut.
            const float travel = glm::length(m_platform.position() - m_platformWas);
            m_platformWas = m_platform.position();
            m_sunk = deepest > 0.02f + travel ? m_sunk + 1 : 0;
            m.deepest = std::max(m.deepest, deepest);
            m.longestSunk = std::max(m.longestSunk, m_sunk);
            m.worstGap = std::max(m.worstGap, WorstJointGap());
        }
    }

    float WorstJointGap() const {
        float worst = 0;
        for (const BoneDefinition& def : m_figure.definition()->bones()) {
            if (def.joint.type == BoneJoint::Type::None) continue;
            const Transform& bone = m_figure.bone(def.name)->transform();
            worst =
                std::max(worst, glm::length(bone.position() - bone.parent()->TransformPoint(def.position)));
        }
        return worst;
    }

    Measures m;

private:
    FigureRun& m_run;
    Figure& m_figure;
    Rigidbody& m_platform;
    Vec3 m_platformWas;
    int m_sunk = 0;
};

/// Swipes up and to the right (toward -X) once the figure is grounded; how far the pelvis rises
/// and travels in the next 1.5 s.
std::pair<float, float> Jump(FigureRun& run) {
    for (int i = 0; i < 100 && !run.manager().GetIsGrounded(); ++i)
        run.Seconds(Time::c_fixedDeltaTime);
    EXPECT_TRUE(run.manager().GetIsGrounded());
    const Vec3 start = run.Body(c_hips).position();
    EXPECT_EQ(run.input().StartSwipe({{"from", {300, 600}}, {"delta", {300, 300}}, {"seconds", 0.1}}), "");
    float rise = 0, travel = 0;
    for (int i = 0; i < 75; ++i) {
        run.Seconds(Time::c_fixedDeltaTime);
        const Vec3 d = run.Body(c_hips).position() - start;
        rise = std::max(rise, d.y);
        travel = std::max(travel, -d.x);
    }
    return {rise, travel};
}

TEST(MovingPlatformTest, PushesOrCarriesTheFigureWithoutCuttingIntoItAndTheNextSwipeJumps) {
    struct Case {
        const char* what;
        Json ground;
        Vec3 root;  // where the figure's feet are put once play starts
        float lie;  // radians about Z it is turned (about -90°: lying, its feet toward -X)
    };
    for (const Case& c : {
             // Dropped onto a lift, lying and standing, as it rises, turns and comes down.
             Case{"lying on a lift", Lift(), {-5.6f, 1.0f, 0}, -1.5708f},
             Case{"standing on a lift", Lift(), {-5.0f, 0.5f, 0}, 0.0f},
             // Standing on a platform in a pit as it sets off: it falls off the back into the pit.
             Case{"standing on the platform", Pit(), {-3.5f, 0.05f, 0}, 0.0f},
             // Lying on the floor in the way of a slider.
             Case{"lying before a slider", Slider(), {-1.5f, 0.3f, 0}, -1.5708f},
             // Standing in the way of a slider.
             Case{"standing before a slider", Slider(), {-2.0f, 0.0f, 0}, 0.0f},
         }) {
        SCOPED_TRACE(c.what);
        FigureRun run(FigureRunOptions{.ground = c.ground});
        run.manager().Play();
        run.Seconds(0.1);
        Transform& root = run.Find("Player/Ragdoll/root").transform();
        root.SetPosition(c.root);
        root.SetRotation(glm::angleAxis(c.lie, Vec3(0, 0, 1)));
        Watch watch(run);
        watch.Steps(400);  // 8 s: the platform goes and comes back, and goes again
        // Pieces stay joined: within a little under rides and falls, and closed in the heap.
        const float heapGap = watch.WorstJointGap();
        const auto [rise, travel] = Jump(run);
        EXPECT_LE(watch.m.longestSunk, 2)
            << "a part stayed sunk in the platform (deepest " << watch.m.deepest << " m)";
        EXPECT_LT(watch.m.worstGap, 0.05f) << "the pieces came apart";
        EXPECT_LT(heapGap, 0.02f) << "a gap in the heap";
        EXPECT_GT(rise, 1.0f) << "a dud hop";
        EXPECT_GT(travel, 2.0f) << "a dud hop";
    }
}

}  // namespace
}  // namespace vx
