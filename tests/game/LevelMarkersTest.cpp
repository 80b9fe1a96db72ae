/*
 * Drops tagged physics bodies into trigger boxes to check what coins and the finish do on contact,
 * then checks the start pose holder and the backdrops without physics. Part, Trigger and DropsInto
 * build scene objects as JSON, which a LevelFlowRun adds to its base level. The physics tests rely
 * on timing: the rival's part falls from just above the trigger and the figure's two parts from
 * higher up, so the frames between the two arrivals show that the rival alone has no effect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/Coin.h"
#include "game/FinishChar.h"
#include "game/FinishController.h"
#include "game/LevelController.h"
#include "game/LevelFlowRun.h"
#include "game/StartChar.h"

namespace vx {
namespace {

using test_support::Json;
using test_support::LevelFlowRun;

// A falling body part with the tag `tag`, its lowest point `height` above the triggers' tops.
Json Part(const std::string& name, const std::string& tag, float x, float height) {
    // The centre height adds the trigger top (0.5), the sphere's radius (0.2) and the drop. With a
    // height of 0.05 the centre is at 0.75 and the lowest point at 0.55.
    return {{"name", name},
            {"tag", tag},
            {"position", {x, 0.5 + 0.2 + height, 0}},
            {"components",
             {{{"type", "Rigidbody"}, {"mass", 1.0}}, {{"type", "SphereCollider"}, {"radius", 0.2}}}}};
}

// A trigger box at `x` whose top is at 0.5, carrying `component`, with the given children.
Json Trigger(const std::string& name, float x, Json component, Json children = Json::array()) {
    // The box is 1 high and centred on y = 0, which puts its top at 0.5, the figure Part counts
    // on. It reaches 2 to each side of x, so parts at 0.6 either way land well inside.
    return {{"name", name},
            {"position", {x, 0, 0}},
            {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 1, 4}}}, component}},
            {"children", children}};
}

// The rival's part drops in first, then two parts of the player's figure enter together.
Json DropsInto(float x, const std::string& prefix) {
    // The figure's parts start at the same height, so they arrive together. Their centres are 1.2
    // apart with a radius of 0.2, leaving a gap of 0.8, so they do not push each other off course.
    return Json::array({Part(prefix + "Rival", "AI", x, 0.05f),
                        Part(prefix + "PartA", "Player", x - 0.6f, 1.5f),
                        Part(prefix + "PartB", "Player", x + 0.6f, 1.5f)});
}

TEST(LevelMarkersTest, ACoinTakenByTwoPartsAtOnceCountsOnceAndTheRivalTakesNothing) {
    LevelFlowRun run(1, [](int) {
        Json objects = DropsInto(0, "");
        objects.push_back(
            Trigger("Coin", 0,
                    {{"type", "Coin"},
                     {"m_coinObject", "Coin/Body"},
                     {"m_coinFx", "Coin/Glow"},
                     {"m_splashFx", "Coin/Splash"},
                     {"RotateY", 5}},
                    Json::array({{{"name", "Body"}}, {{"name", "Glow"}}, {{"name", "Splash"}}})));
        return objects;
    });
    // The second argument adds the physics module, which the falling parts and the trigger need.
    run.Start(1, true);
    Transform& coin = run.app().world().Find("Coin")->transform();
    GameObject& body = coin.Find("Body")->gameObject();
    GameObject& splash = coin.Find("Splash")->gameObject();
    EXPECT_FALSE(splash.activeSelf()) << "the pickup effect waits for the pickup";

    // Start has already run a frame, so the turn is measured from the current angle: 4 frames at
    // RotateY 5 give 20 degrees.
    const float spinBefore = body.transform().localEulerAngles().y;
    run.Frames(4);
    EXPECT_NEAR(body.transform().localEulerAngles().y, spinBefore + 20, 1e-3) << "5 degrees a frame";

    run.Frames(20);  // the rival's part has passed through
    EXPECT_EQ(run.manager().GetCoins(), 0);
    EXPECT_TRUE(body.activeSelf());

    // Stepping one frame at a time stops right at the pickup, while the splash is still showing.
    // The limit of 40 frames ends the loop if no coin is ever counted.
    for (int frame = 0; frame < 40 && run.manager().GetCoins() == 0; ++frame)
        run.Frames(1);
    EXPECT_TRUE(splash.activeSelf()) << "the pickup effect plays";
    // Another 0.8 s lets the second part enter, which must not raise the count past 1, and lets
    // the splash finish.
    run.Frames(40);  // both parts of the figure have entered
    EXPECT_EQ(run.manager().GetCoins(), 1);
    EXPECT_TRUE(coin.gameObject().GetComponent<Coin>()->m_isUsed);
    EXPECT_FALSE(body.activeSelf());
    EXPECT_FALSE(coin.Find("Glow")->gameObject().activeSelf());
    EXPECT_FALSE(splash.activeSelf()) << "and ends: nothing of it is left on the course";
}

TEST(LevelMarkersTest, TwoPartsEnteringTheFinishTogetherCompleteOnceWithOneFinishPose) {
    LevelFlowRun run(2, [](int) {  // two levels: the level after level 1 is 2
        Json objects = DropsInto(10, "");
        objects.push_back(Trigger("Finish", 10,
                                  {{"type", "FinishController"}, {"m_finishFX", "Finish/Confetti"}},
                                  Json::array({{{"name", "Confetti"}, {"active", false}}})));
        return objects;
    });
    run.Start(1, true);
    run.manager().Play();
    // 20 frames (0.4 s) are enough for the rival's short drop but not for the figure's parts,
    // which need some of the next 40.
    run.Frames(20);
    EXPECT_FALSE(run.manager().IsLevelCompleted()) << "the rival cannot finish";
    EXPECT_FALSE(FinishChar::Instance);

    run.Frames(40);
    EXPECT_TRUE(run.manager().IsLevelCompleted());
    EXPECT_EQ(run.analytics->Named("level_completed").size(), 1u);
    EXPECT_EQ(SaveData::Level(), 2);
    int dances = 0;
    // The finish pose is created as a root object named by its template, so a second completion
    // would show up as a second root. Each match adds 1.
    for (const auto& root : run.app().world().roots())
        dances += root->name() == "FinishDance";
    EXPECT_EQ(dances, 1);
    ASSERT_TRUE(FinishChar::Instance);
    // The trigger stands at (10, 0, 0), so the pose holder is placed 0.2 above its origin.
    const Vec3 at = FinishChar::Instance->transform().position();
    EXPECT_LT(glm::length(at - Vec3(10, 0.2f, 0)), 1e-5f);
    // The template has its skeleton inactive, so an active one shows that it was switched on after
    // creation.
    EXPECT_TRUE(FinishChar::Instance->m_bones->gameObject().activeSelf());
    EXPECT_TRUE(FinishChar::Instance->m_animator->runtimeAnimatorController);
    EXPECT_TRUE(run.app().world().Find("Finish")->transform().Find("Confetti")->gameObject().activeSelf());
}

TEST(LevelMarkersTest, TheStartPoseHolderShowsItsSkeletonHidesItsMeshAndRecordsWhereItStands) {
    LevelFlowRun run;
    run.Start(1);
    StartChar* start = StartChar::Instance();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->m_bones->gameObject().activeSelf());
    EXPECT_FALSE(start->m_mesh->activeSelf());
    // The Start object has no position of its own; these numbers are those of its Skeleton child,
    // so the recorded place is the skeleton's.
    EXPECT_EQ(start->GetStartPos(), Vec3(1, 0.5f, -3));
    EXPECT_TRUE(start->m_animator->runtimeAnimatorController);
    run.manager().LoadLevel();
    run.Frames(1);
    // Only the pointers are compared, since start belongs to the scene that was replaced and must
    // not be dereferenced any more.
    EXPECT_NE(StartChar::Instance(), start) << "each scene has its own holder";
}

TEST(LevelMarkersTest, TheBackdropFollowsTheSavedSetting) {
    struct Case {
        int envType;
        bool levelBack, greenBack;
    };
    LevelFlowRun run(1, [](int) {
        return Json::array({{{"name", "Backdrops"},
                             {"components",
                              {{{"type", "LevelController"},
                                {"m_levelBack", "Backdrops/Level"},
                                {"m_greenBack", "Backdrops/Green"}}}},
                             {"children", {{{"name", "Level"}}, {{"name", "Green"}}}}}});
    });
    for (Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}, Case{3, true, true}}) {
        SCOPED_TRACE(c.envType);
        // The boot scene comes first because Start installs the saved-data store; the setting can
        // then be written before the level loads and reads it.
        run.Start(0);
        SaveData::SetEnvType(c.envType);
        run.app().LoadScene(1);
        run.Frames(1);
        Transform& backdrops = run.app().world().Find("Backdrops")->transform();
        EXPECT_EQ(backdrops.Find("Level")->gameObject().activeSelf(), c.levelBack);
        EXPECT_EQ(backdrops.Find("Green")->gameObject().activeSelf(), c.greenBack);
    }
    // The developer menu changes the setting during a level and applies it at once.
    SaveData::SetEnvType(1);
    // The last case left both backdrops showing, so setting 1 has to hide the level one and keep
    // the green one, without a scene load.
    LevelController::Instance->EnvEnable();
    Transform& backdrops = run.app().world().Find("Backdrops")->transform();
    EXPECT_FALSE(backdrops.Find("Level")->gameObject().activeSelf());
    EXPECT_TRUE(backdrops.Find("Green")->gameObject().activeSelf());
}

}  // namespace
}  // namespace vx
