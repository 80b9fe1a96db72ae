/*
 * Checks that one press of the sound button changes the stored switch, the listener's volume, the
 * shared mute flag and the label together, and that a second start over the same saved data
 * applies the stored switch before anything is pressed.
 */
#include "ui/SoundSwitch.h"

#include <gtest/gtest.h>

#include "audio_fx/SoundsMan.h"
#include "core/SaveData.h"
#include "engine/audio/AudioListener.h"
#include "ui/MenuRun.h"

namespace vx {
namespace {

using test_support::MenuRun;

TEST(SoundSwitchTest, PressStoresTheSwitchAppliesItAndARelaunchAppliesItAgain) {
    MenuRun run;
    run.Start(1);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(*SoundsMan::m_sfxMute);
    EXPECT_EQ(run.Label("Main/Sound/Face/State"), "SOUND ON");

    ASSERT_TRUE(run.PressButton("OnClickSound"));
    // The fallback is the opposite of the expected value, here and after the second press, so an
    // unwritten key fails.
    EXPECT_EQ(SaveData::GetParamInt("sfx_mute", 0), 1);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_TRUE(*SoundsMan::m_sfxMute);
    EXPECT_EQ(run.Label("Main/Sound/Face/State"), "SOUND OFF");
    EXPECT_FALSE(run.Ui("Main/Sound/Face/On").activeSelf());
    EXPECT_TRUE(run.Ui("Main/Sound/Face/Off").activeSelf());

    run.Start(2);  // a new process over the same saved data
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_TRUE(*SoundsMan::m_sfxMute);
    EXPECT_EQ(run.Label("Main/Sound/Face/State"), "SOUND OFF");

    ASSERT_TRUE(run.PressButton("OnClickSound"));
    EXPECT_EQ(SaveData::GetParamInt("sfx_mute", 1), 0);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(*SoundsMan::m_sfxMute);
}

}  // namespace
}  // namespace vx
