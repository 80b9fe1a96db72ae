/*
 * Checks playback at three levels: AudioSource components in a small scene, WAV decoding by
 * AudioClip, and OpenAlAudioDevice on a null output. The source tests write a scene through
 * AudioTestRun, start it, fetch the component from the world, then mix calls on it with whole
 * frames of 0.05 s. Expected times are therefore counted in frames, placed a little before and
 * after the moment a sound should end. Results come from the source itself, from the current
 * AudioDevice and from the sound lines of the trace. The OpenAL tests have no such clock and run
 * in real time.
 */
#include "engine/audio/AudioSource.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioTestRun.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::AudioTestRun;
using test_support::SoundObject;

// The vector turns into a JSON array, so an empty list still gives a scene with an "objects"
// field.
Json SceneWith(std::vector<Json> objects) {
    return Json{{"objects", objects}};
}

// A path that finds no object gives null. Callers that use the pointer straight away rely on Start
// having loaded the scene.
AudioSource* SourceOf(World& world, const std::string& path) {
    GameObject* go = world.Find(path);
    return go ? go->GetComponent<AudioSource>() : nullptr;
}

TEST(AudioSourceTest, SceneFieldsAndPlayOnAwakeReachTheDeviceAndTheTrace) {
    // The extra fields replace SoundObject's own playOnAwake of false, so the bell starts during
    // Start without a call to Play.
    AudioTestRun run(SceneWith(
        {SoundObject("Bell", "sounds/half.wav", {{"volume", 0.5}, {"pitch", 2.0}, {"playOnAwake", true}})}));
    ASSERT_TRUE(run.Start());
    AudioSource* bell = SourceOf(run.world(), "Bell");
    ASSERT_NE(bell, nullptr);
    ASSERT_NE(bell->clip(), nullptr);
    EXPECT_NEAR(bell->clip()->length(), 0.5, 1e-6);
    EXPECT_FLOAT_EQ(bell->volume(), 0.5f);
    EXPECT_TRUE(bell->isPlaying());

    run.Frames(4);  // 0.2 s: at pitch 2 the half-second clip lasts 0.25 s
    EXPECT_TRUE(bell->isPlaying());
    // time() counts seconds of the clip, not of the game: 4 frames x 0.05 s x pitch 2 = 0.4 s.
    EXPECT_NEAR(bell->time(), 0.4, 1e-6);
    // Six frames make 0.3 s, past the end at 0.25 s.
    run.Frames(2);
    EXPECT_FALSE(bell->isPlaying());

    auto sounds = run.Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "Bell");
    EXPECT_EQ(sounds[0].t, 0.0);
}

TEST(AudioSourceTest, OneShotsOverlapAndStopEndsThemAll) {
    AudioTestRun run(SceneWith({SoundObject("Coin", "sounds/one.wav")}));
    ASSERT_TRUE(run.Start());
    AudioSource* coin = SourceOf(run.world(), "Coin");
    coin->Play();
    coin->PlayOneShot(coin->clip());
    run.Frames(2);
    // All three sounds overlap here: two began at 0 s and this one at 0.1 s, and the clip lasts 1
    // s. A one-shot adds a voice and leaves the one from Play alone.
    coin->PlayOneShot(coin->clip(), 0.5f);
    AudioDevice& device = AudioDevice::Current();
    EXPECT_EQ(device.ActiveVoiceCount(), 3);
    EXPECT_EQ(run.CountSounds("Coin"), 3);

    // Stop has to end the one-shots as well, not just the voice that Play began.
    coin->Stop();
    EXPECT_FALSE(coin->isPlaying());
    EXPECT_EQ(device.ActiveVoiceCount(), 0);
}

TEST(AudioSourceTest, PlayRestartsFromTheBeginning) {
    AudioTestRun run(SceneWith({SoundObject("Coin", "sounds/one.wav")}));
    ASSERT_TRUE(run.Start());
    AudioSource* coin = SourceOf(run.world(), "Coin");
    coin->Play();
    run.Frames(10);
    EXPECT_NEAR(coin->time(), 0.5, 1e-6);
    coin->Play();
    EXPECT_EQ(coin->time(), 0.0f);
    // The second Play replaces the first voice; a leftover one would make the count 2.
    EXPECT_EQ(AudioDevice::Current().ActiveVoiceCount(), 1);
    // 0.95 s after the restart is 1.45 s after the first Play, so the clip is still sounding only
    // if it really began again. Two more frames reach 1.05 s, past its end.
    run.Frames(19);
    EXPECT_TRUE(coin->isPlaying());
    run.Frames(2);
    EXPECT_FALSE(coin->isPlaying());
}

TEST(AudioSourceTest, PlayDelayedStartsLaterAndTracesTheStartTime) {
    AudioTestRun run(SceneWith({SoundObject("Coin", "sounds/half.wav")}));
    ASSERT_TRUE(run.Start());
    AudioSource* coin = SourceOf(run.world(), "Coin");
    coin->PlayDelayed(0.3f);
    // A source waiting for its delay already counts as playing, but its trace line is not written
    // until the sound starts.
    EXPECT_TRUE(coin->isPlaying());
    EXPECT_TRUE(run.Sounds().empty());
    run.Frames(6);
    ASSERT_EQ(run.Sounds().size(), 1u);
    // The line carries the start time, 0.3 s, and not the 0 s at which PlayDelayed was called.
    EXPECT_NEAR(run.Sounds()[0].t, 0.3, 1e-9);
    run.Frames(9);  // 0.75 s
    EXPECT_TRUE(coin->isPlaying());
    // The sound ends at 0.3 + 0.5 = 0.8 s; 17 frames make 0.85 s.
    run.Frames(2);
    EXPECT_FALSE(coin->isPlaying());
}

TEST(AudioSourceTest, AnInactiveSourceDoesNotPlayAndDeactivatingStopsIt) {
    // The 3 s clip cannot run out here, so only the deactivation can end it. No frame runs in
    // between: the stop takes effect at once.
    AudioTestRun run(SceneWith({SoundObject("Coin", "sounds/long.wav")}));
    ASSERT_TRUE(run.Start());
    AudioSource* coin = SourceOf(run.world(), "Coin");
    coin->Play();
    ASSERT_TRUE(coin->isPlaying());
    coin->gameObject().SetActive(false);
    EXPECT_FALSE(coin->isPlaying());

    // Recording starts after the deactivation, so the single line expected below belongs to the
    // refused Play.
    LogCapture::StartRecording();
    coin->Play();
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_FALSE(coin->isPlaying());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'Coin' cannot play"), std::string::npos) << lines[0];
    // The one sound counted is the first Play; the refused one leaves no trace line.
    EXPECT_EQ(run.CountSounds("Coin"), 1);
}

TEST(AudioSourceTest, ABrokenClipIsASceneErrorNamingTheObjectAndField) {
    struct Case {
        const char* clip;
        const char* says;
    };
    const Case cases[] = {{"sounds/missing.wav", "missing.wav: cannot open"},
                          {"sounds/notes.wav", "notes.wav: not a readable WAV file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // The source sits below a parent so that the message has to give the whole path,
        // Holder/Coin.
        AudioTestRun run(SceneWith({{{"name", "Holder"}, {"children", {SoundObject("Coin", c.clip)}}}}));
        // Written before Start, which loads the scene. This file can be opened but holds plain
        // text, while missing.wav is never created, so the two cases fail at different stages.
        run.WriteText("sounds/notes.wav", "these are not samples");
        test_support::ExpectErrorLog(c.says);
        test_support::ExpectErrorLog("the start scene could not be loaded");
        LogCapture::StartRecording();
        EXPECT_FALSE(run.Start());
        auto lines = LogCapture::Recorded();
        LogCapture::StopRecording();
        // Joined into one text because the path, the field and the reason may stand in different
        // lines.
        std::string all;
        for (auto& l : lines)
            all += l + "\n";
        EXPECT_NE(all.find("Holder/Coin"), std::string::npos) << all;
        EXPECT_NE(all.find("clip"), std::string::npos) << all;
        EXPECT_NE(all.find(c.says), std::string::npos) << all;
    }
}

TEST(AudioClipTest, ReadsEightBitAndStereoFilesAsSixteenBitSamples) {
    struct Case {
        int channels, bits;
    };
    test_support::ScratchFolder folder;
    // 16-bit mono is left out here; it is what WriteWav produces by default for the other tests.
    // The rate of 11025 differs from its default, so it has to come from the file's header.
    for (Case c : {Case{1, 8}, Case{2, 16}, Case{2, 8}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        auto file =
            folder.Path() / ("c" + std::to_string(c.channels) + "b" + std::to_string(c.bits) + ".wav");
        test_support::WriteWav(file, 0.25, c.channels, c.bits, 11025);
        std::string error;
        auto clip = AudioClip::Load(file, &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 11025);
        // 0.25 s x 11025 is 2756.25 frames, written as 2756, so the length is about 0.00002 s
        // short.
        EXPECT_NEAR(clip->length(), 0.25, 1e-4);
        int16_t peak = 0;
        for (int16_t s : clip->samples())
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        // The expected peak is about 6553. One 8-bit step is worth about 256 at 16 bits, so the
        // tolerance of about 655 has to cover that rounding.
        EXPECT_NEAR(peak, 0.2 * 32767, 0.02 * 32767);  // the tone's level survives the conversion
    }
}

TEST(AudioListenerTest, MasterVolumeIsClampedAndStartsAtOneInEveryRun) {
    {
        // This run gets its own block so that it is destroyed before the next one is built.
        AudioTestRun run(SceneWith({}));
        AudioListener::SetVolume(1.7f);
        EXPECT_EQ(AudioListener::volume(), 1.0f);
        AudioListener::SetVolume(0.3f);
        run.Frames(1);
        EXPECT_FLOAT_EQ(AudioDevice::Current().masterVolume(), 0.3f);
    }
    // The volume is static and was left at 0.3, so reading 1 here shows that a new run resets it.
    AudioTestRun next(SceneWith({}));
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST(AudioSourceTest, WithoutAnAudioModuleSourcesStillPlayAndFinish) {
    AudioTestRun run(SceneWith({SoundObject("Coin", "sounds/half.wav")}), /*withAudioModule=*/false);
    ASSERT_TRUE(run.Start());
    AudioSource* coin = SourceOf(run.world(), "Coin");
    coin->PlayDelayed(0.1f);
    // The sound lasts from 0.1 s to 0.6 s: it is playing after 3 frames (0.15 s) and over after 13
    // (0.65 s).
    run.Frames(3);
    EXPECT_TRUE(coin->isPlaying());
    EXPECT_EQ(run.CountSounds("Coin"), 1);
    run.Frames(10);
    EXPECT_FALSE(coin->isPlaying());
}

// OpenAL Soft's "null" back end mixes into nothing, so this runs on machines without sound.
TEST(OpenAlAudioDeviceTest, PlaysAndStopsOnTheNullOutput) {
    // Must come before Open, as OpenAL Soft chooses its back end from this variable when it
    // initialises.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    auto device = OpenAlAudioDevice::Open(&error);
    if (!device) GTEST_SKIP() << "OpenAL could not open its null output: " << error;
    // Two seconds of samples at 22050 per second, long enough that no voice should run out during
    // the checks, even at pitch 1.5 (1.33 s).
    auto clip = std::make_shared<const AudioClip>("tone", 22050, 1, std::vector<int16_t>(22050 * 2, 1000));
    AudioDevice::VoiceId first = device->Play(clip, {}, 0, "tone");
    AudioDevice::VoiceId second = device->Play(clip, AudioVoiceSettings{0.5f, 1.5f, false}, 0, "tone");
    // Due in a minute, this voice only waits, yet it counts as playing and as active until StopAll
    // drops it.
    AudioDevice::VoiceId later = device->Play(clip, {}, 60.0, "tone");
    EXPECT_TRUE(device->IsPlaying(first));
    EXPECT_TRUE(device->IsPlaying(second));
    EXPECT_TRUE(device->IsPlaying(later));
    EXPECT_EQ(device->ActiveVoiceCount(), 3);
    device->Stop(first);
    EXPECT_FALSE(device->IsPlaying(first));
    EXPECT_TRUE(device->IsPlaying(second));
    device->StopAll();
    EXPECT_EQ(device->ActiveVoiceCount(), 0);
}

TEST(OpenAlAudioDeviceTest, MoreVoicesThanSourcesTakeOverTheOldest) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    auto device = OpenAlAudioDevice::Open(&error);
    if (!device) GTEST_SKIP() << "OpenAL could not open its null output: " << error;
    auto clip = std::make_shared<const AudioClip>("tone", 22050, 1, std::vector<int16_t>(22050 * 5, 1000));
    std::vector<AudioDevice::VoiceId> voices;
    // One voice more than the pool holds. Each would last 5 s, so the first can be gone this early
    // only because the last took its source.
    for (int i = 0; i < OpenAlAudioDevice::c_sourcePoolSize + 1; ++i)
        voices.push_back(device->Play(clip, {}, 0, "tone"));
    EXPECT_FALSE(device->IsPlaying(voices.front()));
    EXPECT_TRUE(device->IsPlaying(voices.back()));
    EXPECT_EQ(device->ActiveVoiceCount(), OpenAlAudioDevice::c_sourcePoolSize);
}

TEST(OpenAlAudioDeviceTest, PausedSoundsHoldAndGoOnWhenTheGameComesBack) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    auto device = OpenAlAudioDevice::Open(&error);
    if (!device) GTEST_SKIP() << "OpenAL could not open its null output: " << error;
    auto clip = std::make_shared<const AudioClip>("tone", 22050, 1, std::vector<int16_t>(22050 * 5, 1000));
    AudioDevice::VoiceId voice = device->Play(clip, {}, 0, "tone");
    device->SetPaused(true);
    device->Update();
    EXPECT_TRUE(device->IsPlaying(voice)) << "a paused sound has not ended";
    // The null output moves on in real time, so an unpaused voice would gain about 0.05 s during
    // the sleep. The position must stay exactly the same.
    const double held = device->PlaybackTime(voice);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_DOUBLE_EQ(device->PlaybackTime(voice), held);
    device->SetPaused(false);
    device->Update();
    EXPECT_TRUE(device->IsPlaying(voice));
}

}  // namespace
}  // namespace vx
