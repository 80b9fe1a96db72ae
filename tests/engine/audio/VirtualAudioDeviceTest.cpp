/*
 * Checks when virtual voices start, advance and end, against a clock that the tests set by hand.
 * The device asks the fixture for the time, so a test starts a voice, assigns m_now and queries
 * the device straight away, with no waiting and no update call. Positions are in clip seconds,
 * which pass at the pitch's rate, while delays are in clock seconds.
 */
#include "engine/audio/VirtualAudioDevice.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

class VirtualAudioDeviceTest : public ::testing::Test {
protected:
    // The lambda reads m_now each time the device calls it, so assigning m_now is all it takes to
    // move time.
    VirtualAudioDevice m_device{[this] { return m_now; }};
    double m_now = 10.0;  // any start: voices count from when they start

    AudioDevice::VoiceId Play(double seconds, float pitch = 1.0f, bool loop = false, double delay = 0) {
        AudioVoiceSettings s;
        s.pitch = pitch;
        s.loop = loop;
        return m_device.Play(AudioClip::Silence("clip", seconds), s, delay, "clip");
    }
};

// playsFor is clipSeconds / pitch, for example 1.2 / 1.5 = 0.8.
struct LengthCase {
    double clipSeconds;
    float pitch;
    double playsFor;
};

TEST_F(VirtualAudioDeviceTest, PlaysForTheClipLengthDividedByThePitch) {
    const LengthCase cases[] = {{0.5, 1.0f, 0.5}, {0.5, 2.0f, 0.25}, {0.5, 0.5f, 1.0}, {1.2, 1.5f, 0.8}};
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipSeconds << " s at pitch " << c.pitch);
        // The clock is not set back between cases, so each one measures from its own start.
        const double start = m_now;
        AudioDevice::VoiceId voice = Play(c.clipSeconds, c.pitch);
        // Looks 0.01 s before and after the expected end. At pitch 2 the 0.5 s clip stands at 0.24
        // x 2 = 0.48 s just before it.
        m_now = start + c.playsFor - 0.01;
        EXPECT_TRUE(m_device.IsPlaying(voice));
        EXPECT_NEAR(m_device.PlaybackTime(voice), (c.playsFor - 0.01) * c.pitch, 1e-6);
        m_now = start + c.playsFor + 0.01;
        EXPECT_FALSE(m_device.IsPlaying(voice));
        EXPECT_EQ(m_device.ActiveVoiceCount(), 0);
    }
}

TEST_F(VirtualAudioDeviceTest, APitchChangePartWayRescalesTheRest) {
    AudioDevice::VoiceId voice = Play(1.0);
    m_now += 0.5;
    m_device.SetSettings(voice, AudioVoiceSettings{1.0f, 2.0f, false});
    m_now += 0.1;
    // 0.5 s at pitch 1 plus 0.1 s at pitch 2 gives 0.7. Applying the new pitch to the whole time
    // would give 1.2, past the end.
    EXPECT_NEAR(m_device.PlaybackTime(voice), 0.7, 1e-9);
    m_now += 0.14;
    EXPECT_TRUE(m_device.IsPlaying(voice));
    m_now += 0.02;  // 0.5 s at pitch 1 and 0.25 s at pitch 2 cover the clip
    EXPECT_FALSE(m_device.IsPlaying(voice));
}

TEST_F(VirtualAudioDeviceTest, ADelayedVoiceCountsAsPlayingWhileItWaits) {
    const double start = m_now;
    // Sounds from 0.3 s to 0.8 s after the start; until then its position stays at 0 and does not
    // go negative.
    AudioDevice::VoiceId voice = Play(0.5, 1.0f, false, 0.3);
    EXPECT_TRUE(m_device.IsPlaying(voice));
    m_now = start + 0.2;
    EXPECT_TRUE(m_device.IsPlaying(voice));
    EXPECT_EQ(m_device.PlaybackTime(voice), 0.0);
    m_now = start + 0.4;
    EXPECT_NEAR(m_device.PlaybackTime(voice), 0.1, 1e-9);
    m_now = start + 0.79;
    EXPECT_TRUE(m_device.IsPlaying(voice));
    m_now = start + 0.81;
    EXPECT_FALSE(m_device.IsPlaying(voice));
}

TEST_F(VirtualAudioDeviceTest, ALoopPlaysUntilStoppedAndStopEndsAWaitingVoice) {
    AudioDevice::VoiceId loop = Play(0.5, 1.0f, true);
    AudioDevice::VoiceId waiting = Play(0.5, 1.0f, false, 5.0);
    m_now += 3.2;
    EXPECT_TRUE(m_device.IsPlaying(loop));
    // Six full rounds of 0.5 s make 3.0 s, which leaves 0.2 s into the seventh.
    EXPECT_NEAR(m_device.PlaybackTime(loop), 0.2, 1e-9);
    m_device.Stop(loop);
    m_device.Stop(waiting);
    EXPECT_FALSE(m_device.IsPlaying(loop));
    EXPECT_FALSE(m_device.IsPlaying(waiting));
    // A loop that Stop had missed would still be counted now, however much time has passed.
    m_now += 10;
    EXPECT_EQ(m_device.ActiveVoiceCount(), 0);
}

TEST_F(VirtualAudioDeviceTest, NoClipGivesNoVoice) {
    // 0 is the id that stands for no voice, and asking about it is allowed.
    EXPECT_EQ(m_device.Play(nullptr, {}, 0, "nothing"), 0u);
    EXPECT_FALSE(m_device.IsPlaying(0));
}

}  // namespace
}  // namespace vx
