#include "ui/MenuDev.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/SaveData.h"
#include "ui/MenuRun.h"

namespace vx {
namespace {

using test_support::MenuRun;
using ::testing::Contains;
using ::testing::Not;

// A camera that steps its saved angle preset, as the follow camera's SwitchAngle does.
class SteppingCamera final : public CameraControllerApi {
public:
    // Required by the interface; these tests do not use it.
    void SetMovedWay(int) override {}
    // Ten presets, 0 to 9: after 9 comes 0 again.
    void SwitchAngle() { SaveData::SetCamPos((SaveData::CamPos() + 1) % 10); }
};
// Runs during static initialisation, so the type and its handler are known by name before the
// first test starts.
const bool s_cameraRegistered = Registry::Type<SteppingCamera>("SteppingCamera")
                                    .Handler("SwitchAngle", &SteppingCamera::SwitchAngle)
                                    .Done();

const std::string c_panel = "Dev/Panel/";

// Starts level 1 of a run that offers the developer menu, and opens the panel.
MenuDev& OpenPanel(MenuRun& run) {
    // EXPECT is used here because ASSERT needs a function that returns void. The returned menu
    // belongs to the canvas of the current scene, so after a scene load the panel has to be looked
    // up again.
    run.Start(1);
    EXPECT_TRUE(run.PressButton("OnClickShowDevMenu"));
    run.Frames(1);
    return *run.canvas().m_devMenu;
}

TEST(MenuDevTest, OpensFromItsButtonWithTheLabelsAndStaysOpenAcrossSceneLoads) {
    MenuRun run(3, nlohmann::json::object(), true);
    MenuDev& dev = OpenPanel(run);
    EXPECT_TRUE(dev.gameObject().activeSelf());
    EXPECT_EQ(run.Label(c_panel + "LevelName"), "name :Level1");
    EXPECT_EQ(run.Label(c_panel + "Cam/Face/Label"), "CAM #2");
    EXPECT_EQ(run.Label(c_panel + "Skin/Face/Label"), "SKIN #0");
    EXPECT_EQ(run.Label(c_panel + "Power/Face/Label"), "PWR 1.00");
    EXPECT_EQ(run.Label(c_panel + "Difficulty"), "DIF = 0 / J = 0 / T = 0");

    ASSERT_TRUE(run.PressButton("OnClickNextLevel"));
    // The load replaces the canvas, so the check below looks at the panel of the new scene, which
    // must have been opened again.
    run.Frames(2);
    EXPECT_EQ(run.app().activeSceneIndex(), 2);
    EXPECT_TRUE(run.Ui("Dev").activeSelf()) << "the panel stays open in the next level";
    EXPECT_THAT(run.happenings, Not(Contains("event on_click_level_next"))) << "no analytics from the panel";
    ASSERT_TRUE(run.PressButton("OnClickShowDevMenu"));
    EXPECT_FALSE(run.Ui("Dev").activeSelf());
}

TEST(MenuDevTest, PushFactorStepsBySinglePrecisionSumsAndWrapsAboveOneAndAHalf) {
    MenuRun run(3, nlohmann::json::object(), true);
    OpenPanel(run);
    // Ten steps lead from 1.00 to a sum that prints as 1.50 but lies just below 1.5, because
    // single-precision rounding adds up. The eleventh press goes above the limit and wraps to 1.
    for (int press = 1; press <= 10; ++press)
        run.PressButton("OnClickChangeJumoPower");
    EXPECT_LT(SaveData::JumpPower(), 1.5f);
    EXPECT_EQ(run.Label(c_panel + "Power/Face/Label"), "PWR 1.50");
    run.PressButton("OnClickChangeJumoPower");
    EXPECT_EQ(SaveData::JumpPower(), 1.0f);
    EXPECT_EQ(run.Label(c_panel + "Power/Face/Label"), "PWR 1.00");

    // A value of exactly 1.5, which the steps above do not reach, must wrap on the next press too.
    SaveData::SetJumpPower(1.5f);
    run.PressButton("OnClickChangeJumoPower");
    EXPECT_EQ(SaveData::JumpPower(), 1.0f);
}

TEST(MenuDevTest, BackdropCyclesAndAppliesAtOnce) {
    MenuRun run(3, nlohmann::json::object(), true);
    OpenPanel(run);
    // Taken once before the loop: the presses switch the backdrops on and off without loading a
    // scene, so the pointers stay valid.
    GameObject* level = run.app().world().Find("Backdrops/Level");
    const auto* levelBack = &level->transform();
    const Transform* greenBack = run.app().world().Find("Backdrops")->transform().Find("Green");
    // The saved value starts at 0 and goes 1, 2, 0. At 2 both the level's own and the green
    // backdrop are off.
    const int expected[] = {1, 2, 0};
    for (int env : expected) {
        run.PressButton("OnClickChangeEnv1111");
        EXPECT_EQ(SaveData::EnvType(), env);
        EXPECT_EQ(levelBack->gameObject().activeSelf(), env == 0);
        EXPECT_EQ(greenBack->gameObject().activeSelf(), env == 1);
    }
}

TEST(MenuDevTest, AHandEditedBackdropOrLevelAtTheEndOfTheIntRangeStepsWithoutOverflow) {
    MenuRun run(3, nlohmann::json::object(), true);
    OpenPanel(run);
    // The largest 32-bit int: adding 1 before the range check would overflow, which is undefined
    // for signed numbers. The backdrop must wrap to 0, and the level must stay as it is.
    SaveData::SetEnvType(2147483647);
    run.PressButton("OnClickChangeEnv1111");
    EXPECT_EQ(SaveData::EnvType(), 0);
    SaveData::SetLevel(2147483647);
    run.PressButton("OnClickNextLevel");
    run.Frames(2);
    EXPECT_EQ(SaveData::Level(), 2147483647) << "no level after the last";
}

TEST(MenuDevTest, LevelStepsStopAtTheEndsOfTheSceneList) {
    MenuRun run(3, nlohmann::json::object(), true);
    OpenPanel(run);
    run.PressButton("OnClickPrevLevel");
    run.Frames(2);
    EXPECT_EQ(SaveData::Level(), 1) << "no level before level 1";
    // Changes the saved number but not the scene, which remains level 1. The refused step
    // therefore leaves scene 1 active, and the step back goes from the saved 3 to level 2,
    // counting from the saved level and not from the active scene.
    SaveData::SetLevel(3);
    run.PressButton("OnClickNextLevel");
    run.Frames(2);
    EXPECT_EQ(SaveData::Level(), 3) << "level 3 is the last of four scenes";
    EXPECT_EQ(run.app().activeSceneIndex(), 1);
    run.PressButton("OnClickPrevLevel");
    run.Frames(2);
    EXPECT_EQ(SaveData::Level(), 2);
    EXPECT_EQ(run.app().activeSceneIndex(), 2);
    run.PressButton("OnClickReset");
    run.Frames(2);
    EXPECT_EQ(SaveData::Level(), 1);
    EXPECT_EQ(run.app().activeSceneIndex(), 1);
}

TEST(MenuDevTest, CameraButtonStepsTheCameraAndRefreshesItsLabel) {
    MenuRun run(3, nlohmann::json::object(), true);
    OpenPanel(run);
    // The scratch level scenes define no camera, so one is added after the panel has opened; the
    // button has to find it when pressed. The saved preset starts at 2 and steps to 3.
    run.app().world().CreateObject("Camera")->AddComponent<SteppingCamera>();
    run.PressButton("OnClickChangeCamAngle");
    EXPECT_EQ(SaveData::CamPos(), 3);
    EXPECT_EQ(run.Label(c_panel + "Cam/Face/Label"), "CAM #3");
}

TEST(MenuDevTest, DifficultyReadout) {
    struct Case {
        int jumps, seconds;
        const char* text;
    };
    // The readout grows with jumps per second: 12 / 20 = 0.6 gives 10, and 5 / 7 = 0.714 gives
    // 11.9, shown as 12. With 0 seconds it is 0, so no division by zero reaches the text.
    const Case cases[] = {
        {12, 20, "DIF = 10 / J = 12 / T = 20"},
        {5, 7, "DIF = 12 / J = 5 / T = 7"},  // 11.9 rounds up
        {3, 0, "DIF = 0 / J = 3 / T = 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuDev::DifficultyText(c.jumps, c.seconds), c.text);
}

}  // namespace
}  // namespace vx
