/*
 * Checks how a coin's body turns from frame to frame while its mesh is visible or hidden. A small
 * level holds one coin, and the tests keep their own expected rotation beside it, advanced by one
 * turn per frame. Comparing the two shows whether hidden frames are skipped and later made up, or
 * turned as usual.
 */
#include "game/Coin.h"

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/LevelFlowRun.h"

namespace vx {
namespace {

using test_support::Json;
using test_support::LevelFlowRun;

// The Coin component sits on the parent but turns the child "Body", which also carries the mesh
// whose visibility the tests switch. The child starts tilted by 90 about x.
Json SpinningCoin(bool restOutOfView) {
    return Json::array({{{"name", "SpinCoin"},
                         {"position", {0, 30, 0}},
                         {"components",
                          {{{"type", "Coin"},
                            {"m_coinObject", "SpinCoin/Body"},
                            {"RotateY", 3},
                            {"m_restOutOfView", restOutOfView}}}},
                         {"children",
                          {{{"name", "Body"},
                            {"rotation", {90, 0, 0}},
                            {"components", {{{"type", "MeshRenderer"}, {"mesh", "cylinder"}}}}}}}}});
}

TEST(CoinTest, ACoinOutOfViewStandsStillAndMakesUpItsTurnsWhenSeenAgain) {
    LevelFlowRun run(1, [](int) { return SpinningCoin(true); });
    run.Start(1);
    GameObject& body = run.app().world().Find("SpinCoin")->transform().Find("Body")->gameObject();
    auto* mesh = body.GetComponent<MeshRenderer>();
    // The same step as RotateY above. It is multiplied on the right, so the body turns about its
    // own tilted axis.
    const Quat turn = math::FromEuler(Vec3(0, 3, 0));
    // Seen (as in every run without a window), it turns once a frame.
    Quat expected = body.transform().localRotation();
    for (int i = 0; i < 4; ++i) {
        run.Frames(1);
        expected = glm::normalize(expected * turn);
    }
    // A quaternion and its negative are the same rotation, hence the absolute value; 1 means
    // equal.
    EXPECT_NEAR(glm::abs(glm::dot(body.transform().localRotation(), expected)), 1.0f, 1e-6f);

    mesh->SetVisible(false);
    const Quat stood = body.transform().localRotation();
    const uint64_t version = body.transform().worldVersion();
    for (int i = 0; i < 10; ++i) {
        run.Frames(1);
        // The expected rotation runs on while the body stands.
        expected = glm::normalize(expected * turn);
    }
    EXPECT_EQ(body.transform().localRotation(), stood);
    EXPECT_EQ(body.transform().worldVersion(), version) << "nothing below it was worked out again";

    mesh->SetVisible(true);
    // This single frame has to cover the ten hidden turns and its own: 11 * 3 = 33, or 45 since
    // the start.
    run.Frames(1);
    expected = glm::normalize(expected * turn);
    EXPECT_NEAR(glm::abs(glm::dot(body.transform().localRotation(), expected)), 1.0f, 1e-6f)
        << "at the angle it would have had";
}

TEST(CoinTest, WithoutTheSwitchACoinTurnsEveryFrameInViewOrNot) {
    LevelFlowRun run(1, [](int) { return SpinningCoin(false); });
    run.Start(1);
    GameObject& body = run.app().world().Find("SpinCoin")->transform().Find("Body")->gameObject();
    body.GetComponent<MeshRenderer>()->SetVisible(false);
    const Quat before = body.transform().localRotation();
    run.Frames(1);
    EXPECT_NEAR(glm::abs(glm::dot(body.transform().localRotation(),
                                  glm::normalize(before * math::FromEuler(Vec3(0, 3, 0))))),
                1.0f, 1e-6f);
}

}  // namespace
}  // namespace vx
