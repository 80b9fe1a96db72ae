#include "audio_fx/SoundsMan.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioTestRun.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::AudioTestRun;
using test_support::SoundObject;

/// A scene whose "Sounds" object holds the manager and one child per sound.
Json ManagerScene(std::vector<Json> sounds) {
    // "Runner" starts without components; the fade test adds one to it to run the routine on.
    return Json{{"objects",
                 {{{"name", "Sounds"}, {"components", {{{"type", "SoundsMan"}}}}, {"children", sounds}},
                  {{"name", "Runner"}}}}};
}

Json DefaultSounds() {
    return ManagerScene(
        {SoundObject("coin", "sounds/half.wav", {{"volume", 0.8}}), SoundObject("long", "sounds/long.wav")});
}

/// The sound objects named `name` under the manager (the source and its copies).
int ObjectsNamed(World& world, const std::string& name) {
    // Destroyed children may still be in the list, so they are skipped and a copy counts as gone
    // once it is destroyed.
    GameObject* sounds = world.Find("Sounds");
    int n = 0;
    for (const auto& child : sounds->children())
        n += (child->name() == name && !child->IsDestroyed()) ? 1 : 0;
    return n;
}

class SoundsManTest : public ::testing::Test {
protected:
    void Begin(std::vector<Json> scenes = {DefaultSounds()}) {
        m_run = std::make_unique<AudioTestRun>(std::move(scenes));
        ASSERT_TRUE(m_run->Start());
        m_run->Frames(1);  // the manager's Start registers its children
    }
    AudioSource* Source(const std::string& name) {
        return m_run->world().Find("Sounds/" + name)->GetComponent<AudioSource>();
    }
    std::unique_ptr<AudioTestRun> m_run;
};

TEST_F(SoundsManTest, ASecondCoinWhileTheFirstPlaysSoundsOnACopyThatIsUsedAgainTwoSecondsLater) {
    Begin();
    EXPECT_TRUE(SoundsMan::Play("coin", 0));
    m_run->Frames(2);
    EXPECT_TRUE(SoundsMan::Play("coin", 0));
    EXPECT_EQ(m_run->CountSounds("coin"), 2);
    EXPECT_EQ(ObjectsNamed(m_run->world(), "coin"), 2);
    AudioSource* copy = m_run->world().Find("Sounds")->children().back()->GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(copy->volume(), 0.8f);

    // Within its two seconds a third coin needs a second copy.
    m_run->RunFor(1.9);
    EXPECT_TRUE(SoundsMan::Play("coin", 0));
    EXPECT_TRUE(SoundsMan::Play("coin", 0));
    EXPECT_EQ(ObjectsNamed(m_run->world(), "coin"), 3);

    // The source's own sound has finished by now, so the next request uses the source itself,
    // and the one after it the first copy, whose two seconds are up: no object is made or
    // destroyed (the second copy's time is not up yet).
    m_run->RunFor(0.6);
    EXPECT_TRUE(SoundsMan::Play("coin", 0));
    EXPECT_TRUE(Source("coin")->isPlaying());
    EXPECT_TRUE(SoundsMan::Play("coin", 0));
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(ObjectsNamed(m_run->world(), "coin"), 3);
    EXPECT_EQ(m_run->CountSounds("coin"), 6);
}

TEST_F(SoundsManTest, DelaysOfZeroOrLessStartAtOnceAndPositiveOnesLater) {
    Begin();
    for (float delay : {0.0f, -1.0f}) {
        SCOPED_TRACE(delay);
        // Frees the source, so that each round plays on it rather than on a copy.
        Source("coin")->Stop();
        const size_t before = m_run->Sounds().size();
        EXPECT_TRUE(SoundsMan::Play("coin", delay));
        EXPECT_EQ(m_run->Sounds().size(), before + 1);
    }
    Source("coin")->Stop();
    const double now = Time::time();
    EXPECT_TRUE(SoundsMan::Play("coin", 0.5f));
    // A delayed source reports that it is playing from the moment of the call, although its sound
    // is logged as starting 0.5 s later.
    EXPECT_TRUE(Source("coin")->isPlaying());
    m_run->RunFor(0.6);
    auto sounds = m_run->Sounds();
    EXPECT_NEAR(sounds.back().t, now + 0.5, 1e-6);
}

TEST_F(SoundsManTest, UnknownNamesAnswerFalseAndLogNothing) {
    Begin();
    LogCapture::StartRecording();
    // "Coin" differs from the known "coin" only in case, so names must match exactly.
    for (const char* name : {"Coin", "missing", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SoundsMan::Play(name, 0));
        EXPECT_FALSE(SoundsMan::PlayPitch(name, 2, 0));
        EXPECT_FALSE(SoundsMan::Stop(name));
        EXPECT_FALSE(SoundsMan::Volume(name, 0.5f));
        EXPECT_EQ(SoundsMan::GetVolume(name), 0.0f);
    }
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(m_run->Sounds().empty());
}

TEST_F(SoundsManTest, WhileMutedOnlyGetVolumeAnswers) {
    Begin();
    SoundsMan::MuteSFX(true);
    EXPECT_FALSE(SoundsMan::Play("coin", 0));
    EXPECT_FALSE(SoundsMan::PlayPitch("coin", 2, 0));
    EXPECT_FALSE(SoundsMan::Stop("coin"));
    EXPECT_FALSE(SoundsMan::Volume("coin", 0.1f));
    // Still 0.8, so the refused Volume call above changed nothing.
    EXPECT_FLOAT_EQ(SoundsMan::GetVolume("coin"), 0.8f);
    EXPECT_TRUE(m_run->Sounds().empty());
    SoundsMan::MuteSFX(false);
    EXPECT_TRUE(SoundsMan::Play("coin", 0));
}

TEST_F(SoundsManTest, PlayPitchAlwaysPlaysACopyThatIsCutOffAfterTwoSeconds) {
    Begin();
    EXPECT_TRUE(SoundsMan::PlayPitch("long", 0.5f, 0.5f));
    EXPECT_FALSE(Source("long")->isPlaying());
    ASSERT_EQ(ObjectsNamed(m_run->world(), "long"), 2);
    AudioSource* copy = m_run->world().Find("Sounds")->children().back()->GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(copy->pitch(), 0.5f);
    EXPECT_TRUE(copy->isPlaying());
    // The 3 s clip at half speed would last 6 s; the copy is cut off 0.5 + 2 s after the call.
    m_run->RunFor(2.4);
    EXPECT_TRUE(copy->isPlaying());
    m_run->RunFor(0.2);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(AudioDevice::Current().ActiveVoiceCount(), 0);
    // The next one plays on the same copy, at its own pitch.
    EXPECT_TRUE(SoundsMan::PlayPitch("long", 2.0f));
    EXPECT_EQ(ObjectsNamed(m_run->world(), "long"), 2);
    EXPECT_FLOAT_EQ(copy->pitch(), 2.0f);
    EXPECT_TRUE(copy->isPlaying());
}

TEST_F(SoundsManTest, StopSilencesTheSourceButNotItsCopies) {
    Begin();
    EXPECT_TRUE(SoundsMan::Stop("long"));  // not playing: still true
    SoundsMan::Play("long", 0);
    // The first call occupies the source, so this one makes a copy; that gives two voices, and the
    // copy's remains after Stop.
    SoundsMan::Play("long", 0);
    EXPECT_EQ(AudioDevice::Current().ActiveVoiceCount(), 2);
    EXPECT_TRUE(SoundsMan::Stop("long"));
    EXPECT_FALSE(Source("long")->isPlaying());
    EXPECT_EQ(AudioDevice::Current().ActiveVoiceCount(), 1);
}

TEST_F(SoundsManTest, VolumeIsTakenByLaterCopies) {
    Begin();
    EXPECT_TRUE(SoundsMan::Volume("long", 0.3f));
    EXPECT_FLOAT_EQ(SoundsMan::GetVolume("long"), 0.3f);
    SoundsMan::Play("long", 0);
    SoundsMan::Play("long", 0);
    AudioSource* copy = m_run->world().Find("Sounds")->children().back()->GetComponent<AudioSource>();
    // Makes sure that the volume read below belongs to a copy, since the source has 0.3 in any
    // case.
    EXPECT_NE(copy, Source("long"));
    EXPECT_FLOAT_EQ(copy->volume(), 0.3f);
}

TEST_F(SoundsManTest, VolumeFadeStepsOncePerFrameAndEndsOnTheTarget) {
    Begin();
    Component* runner = m_run->world().Find("Runner")->AddComponent<Component>();
    std::vector<float> seen;
    SoundsMan::Volume("long", 0.0f);
    // StartRoutine runs the first step before it returns, so the volume is already 0.1 when the
    // first value is stored. Each of the 12 frames adds one more value, 13 in all. A result of 0
    // would mean that the routine had already finished.
    ASSERT_NE(runner->StartRoutine(SoundsMan::VolumeFade("long", 0.0f, 1.0f, 0.5f)), 0u);
    seen.push_back(SoundsMan::GetVolume("long"));
    for (int i = 0; i < 12; ++i) {
        m_run->Frames(1);
        seen.push_back(SoundsMan::GetVolume("long"));
    }
    // 0.1 a frame (0.05 s frames over 0.5 s), then the target exactly, and no more steps.
    ASSERT_GE(seen.size(), 11u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(seen[i], 0.1f * static_cast<float>(i + 1), 1e-4) << i;
    EXPECT_EQ(seen.back(), 1.0f);

    // Equal start and target: set on the first step, and the routine is done at once.
    EXPECT_EQ(runner->StartRoutine(SoundsMan::VolumeFade("long", 0.4f, 0.4f, 1.0f)), 0u);
    EXPECT_FLOAT_EQ(SoundsMan::GetVolume("long"), 0.4f);

    // Muted: the volume stays, but the fade still runs its course.
    SoundsMan::MuteSFX(true);
    uint64_t fade = runner->StartRoutine(SoundsMan::VolumeFade("long", 0.4f, 0.0f, 0.1f));
    // The refused volume changes must not end the routine early: with 0.05 s frames, a 0.1 s fade
    // is still running after its first step.
    EXPECT_NE(fade, 0u);
    m_run->Frames(4);
    EXPECT_FLOAT_EQ(SoundsMan::GetVolume("long"), 0.4f);
    SoundsMan::MuteSFX(false);
}

TEST_F(SoundsManTest, ALaterManagerReplacesItsNamesAndTheTableStartsEmptyInANewRun) {
    // Two children share the name "coin", with clips of different length, so the length tells
    // which of them the table kept.
    Json second =
        ManagerScene({SoundObject("coin", "sounds/one.wav"), SoundObject("coin", "sounds/long.wav")});
    Begin({DefaultSounds(), second});
    EXPECT_NEAR(Source("coin")->clip()->length(), 0.5, 1e-6);

    m_run->app().LoadScene(1);
    m_run->Frames(2);
    // The last child of a name wins; "long" went with its scene and reads as unknown.
    EXPECT_NEAR((*SoundsMan::m_clips)["coin"]->clip()->length(), 3.0, 1e-6);
    EXPECT_FALSE(SoundsMan::Play("long", 0));
    // The entry outlives its source: the name is still in the table, but Play answers false
    // because the object behind it is gone.
    EXPECT_EQ(SoundsMan::m_clips->count("long"), 1u);
    EXPECT_TRUE(SoundsMan::Play("coin", 0));

    m_run.reset();
    // This run is not started, so no manager has registered anything or replaced old entries; the
    // table must be empty before any Start.
    AudioTestRun fresh(std::vector<Json>{ManagerScene({})});
    EXPECT_TRUE(SoundsMan::m_clips->empty());
    EXPECT_FALSE(*SoundsMan::m_sfxMute);
}

}  // namespace
}  // namespace vx
