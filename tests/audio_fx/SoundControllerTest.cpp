/*
 * Plays the jump, fall and congratulation sounds through SoundController in a small scene and
 * counts how many times each one really started. The rule at the centre is m_fallIsPlayed: a fall
 * sets it, a jump that is allowed or SetFalse clears it, and while it is set a further unforced
 * fall stays silent. The controller is reached through its static Instance, so a run must have
 * started before Sounds() is used.
 */
#include "audio_fx/SoundController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fx/SoundsMan.h"
#include "engine/audio/AudioTestRun.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::AudioTestRun;
using test_support::SoundObject;

// A reference such as "Figure Sounds/jump#AudioSource" gives the object's path and, after the #,
// the component on it. The jump source starts at volume 0.3 so that a test can see the controller
// replace it. The coin belongs to SoundsMan and serves to show that the mute is on.
Json LevelScene() {
    return Json{
        {"objects",
         {{{"name", "Figure Sounds"},
           {"components",
            {{{"type", "SoundController"},
              {"m_jump", "Figure Sounds/jump#AudioSource"},
              {"m_fall", "Figure Sounds/fall#AudioSource"},
              {"m_congratulation", "Figure Sounds/congratulation#AudioSource"}}}},
           {"children",
            {SoundObject("jump", "sounds/half.wav", {{"volume", 0.3}}),
             SoundObject("fall", "sounds/half.wav"), SoundObject("congratulation", "sounds/one.wav")}}},
          {{"name", "Sounds"},
           {"components", {{{"type", "SoundsMan"}}}},
           {"children", {SoundObject("coin", "sounds/half.wav")}}}}}};
}

class SoundControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the reset, make_unique would build the new run while the old one still exists.
        m_run.reset();  // one run at a time
        m_run = std::make_unique<AudioTestRun>(std::vector<Json>{LevelScene()});
        ASSERT_TRUE(m_run->Start());
        m_run->Frames(1);
        ASSERT_TRUE(SoundController::Instance);
    }
    // The reader is static and a test's lambda may refer to its locals, so it must not outlive
    // that test.
    void TearDown() override { SoundController::SetGroundedReader(nullptr); }

    SoundController& Sounds() { return *SoundController::Instance; }
    std::unique_ptr<AudioTestRun> m_run;
};

/// One step of a sequence: a call, or a wait that lets every sound end.
enum class Step { Fall, ForcedFall, Jump, WaitOut };

// falls is the number of fall sounds expected to have started by the end of the steps.
struct FallCase {
    std::string name;
    std::vector<Step> steps;
    int falls;
};

TEST_F(SoundControllerTest, AtMostOneFallSoundBetweenJumpsUnlessForced) {
    // No grounded reader is set here, and the jump still counts as allowed. In the second case it
    // clears the flag, so the second landing sounds. A forced fall passes the flag, but it does
    // not restart a fall that is still playing, hence 1 in the fourth case.
    const FallCase cases[] = {
        {"two landings", {Step::Fall, Step::WaitOut, Step::Fall}, 1},
        {"a jump in between", {Step::Fall, Step::WaitOut, Step::Jump, Step::Fall}, 2},
        {"a trampoline after a landing", {Step::Fall, Step::WaitOut, Step::ForcedFall}, 2},
        {"forced while the fall still plays", {Step::Fall, Step::ForcedFall}, 1},
        {"forced twice", {Step::ForcedFall, Step::WaitOut, Step::ForcedFall}, 2},
    };
    for (const FallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new run, so neither the flag nor the sound counts carry over.
        SetUp();
        for (Step step : c.steps) {
            switch (step) {
                case Step::Fall:
                    Sounds().PlayFall(false);
                    break;
                case Step::ForcedFall:
                    Sounds().PlayFall(true);
                    break;
                case Step::Jump:
                    Sounds().PlayJump();
                    break;
                case Step::WaitOut:
                    // The fall clip lasts 0.5 s, so 0.6 s is enough for it to end.
                    m_run->RunFor(0.6);
                    break;
            }
        }
        EXPECT_EQ(m_run->CountSounds("fall"), c.falls);
        EXPECT_TRUE(Sounds().m_fallIsPlayed);
        EXPECT_FLOAT_EQ(Sounds().m_fall->volume(), 0.25f);
    }
}

TEST_F(SoundControllerTest, TheJumpNeedsTheGroundAndDoesNotRestartWhilePlaying) {
    bool grounded = false;
    SoundController::SetGroundedReader([&] { return grounded; });
    Sounds().m_fallIsPlayed = true;
    Sounds().PlayJump();
    EXPECT_EQ(m_run->CountSounds("jump"), 0);
    // A jump refused in the air must leave the flag alone, or a second fall sound could follow
    // without a real jump.
    EXPECT_TRUE(Sounds().m_fallIsPlayed);

    grounded = true;
    Sounds().PlayJump();
    EXPECT_EQ(m_run->CountSounds("jump"), 1);
    EXPECT_FLOAT_EQ(Sounds().m_jump->volume(), 1.0f);
    EXPECT_FALSE(Sounds().m_fallIsPlayed);

    m_run->Frames(2);
    Sounds().PlayJump();
    EXPECT_EQ(m_run->CountSounds("jump"), 1);
    EXPECT_GT(Sounds().m_jump->time(), 0.0f);  // not restarted
}

TEST_F(SoundControllerTest, CongratulationsPlayOnceWhilePlayingAndIgnoreTheMute) {
    SoundsMan::MuteSFX(true);
    Sounds().PlayCongrats();
    m_run->Frames(3);
    Sounds().PlayCongrats();
    EXPECT_EQ(m_run->CountSounds("congratulation"), 1);
    // The fall ignores the mute as well; the refused coin below shows that the mute is in force.
    Sounds().PlayFall(false);
    EXPECT_EQ(m_run->CountSounds("fall"), 1);
    EXPECT_FALSE(SoundsMan::Play("coin", 0));

    m_run->RunFor(1.0);
    Sounds().PlayCongrats();
    EXPECT_EQ(m_run->CountSounds("congratulation"), 2);
}

TEST_F(SoundControllerTest, SetFalseAllowsTheNextLanding) {
    Sounds().PlayFall(false);
    m_run->RunFor(0.6);
    Sounds().SetFalse();
    Sounds().PlayFall(false);
    EXPECT_EQ(m_run->CountSounds("fall"), 2);
}

TEST(SoundControllerSceneTest, AMissingSourceIsReportedWithTheObjectAndField) {
    Json scene = {
        {"objects", {{{"name", "Figure Sounds"}, {"components", {{{"type", "SoundController"}}}}}}}};
    // The expected text stops at "m_", so it does not depend on which field a message names.
    test_support::ExpectErrorLog("SoundController on 'Figure Sounds': m_");
    AudioTestRun run(std::vector<Json>{scene});
    LogCapture::StartRecording();
    ASSERT_TRUE(run.Start());
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "SoundController on 'Figure Sounds': m_jump is not set; the jump makes no sound");
    // With no sources set, the three calls must pass quietly and start nothing.
    SoundController::Instance->PlayJump();
    SoundController::Instance->PlayFall(true);
    SoundController::Instance->PlayCongrats();
    EXPECT_TRUE(run.Sounds().empty());
}

}  // namespace
}  // namespace vx
