// The short vibrations of a phone: a launch, a coin and the finish each give one, with the sound
// switch on; with the sounds off there is none. The figure is the shipped ragdoll, a vibration
// service that records stands in for the browser's.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fx/HapticCues.h"
#include "audio_fx/SoundsMan.h"
#include "game/figures/FigureRun.h"
#include "platform/Haptics.h"

namespace vx {
namespace {

using test_support::FigureRun;
using test_support::FigureRunOptions;

class RecordingHaptics final : public Haptics {
public:
    explicit RecordingHaptics(std::vector<int>& pulses) : m_pulses(pulses) {}
    void Pulse(int milliseconds) override { m_pulses.push_back(milliseconds); }

private:
    std::vector<int>& m_pulses;
};

// Carries the figure, at rest, to 2.5 m before the finish and throws it through, past a coin.
void ThroughTheCoinAndTheFinish(FigureRun& run) {
    PlayerController& player = run.player();
    const Vec3 shift = Vec3(-27.5f, 1.0f, 0.0f) - player.m_pelvisRigidbody->position();
    std::vector<std::pair<Rigidbody*, Vec3>> targets;
    for (const Ref<Rigidbody>& ref : player.m_ragdollRigidbody)
        if (Rigidbody* body = ref.Get()) targets.emplace_back(body, body->position() + shift);
    for (auto& [body, position] : targets) {
        body->SetPosition(position);
        body->SetVelocity({-8, 0, 0});
        body->SetAngularVelocity(Vec3(0.0f));
    }
    run.Seconds(0.8);
}

TEST(HapticsTest, ALaunchACoinAndTheFinishVibrateUnlessTheSoundsAreOff) {
    for (bool soundOff : {false, true}) {
        SCOPED_TRACE(soundOff ? "sounds off" : "sounds on");
        FigureRun run(FigureRunOptions{.extra = {{{"name", "Coin"},
                                                  {"template", "templates/course/Coin.json"},
                                                  {"position", {-28.8, 1.0, 0}}}}});
        std::vector<int> pulses;
        Services::Set<Haptics>(std::make_unique<RecordingHaptics>(pulses));
        SoundsMan::MuteSFX(soundOff);
        run.manager().Play();
        run.Seconds(1.2);
        ASSERT_TRUE(run.manager().GetIsGrounded());
        run.player().Push({-0.6f, 0.8f, 0});
        ASSERT_EQ(run.manager().GetJumps(), 1);
        run.Seconds(0.5);
        ThroughTheCoinAndTheFinish(run);
        ASSERT_EQ(run.manager().GetCoins(), 1);
        ASSERT_TRUE(run.manager().IsLevelCompleted());
        const std::vector<int> expected = soundOff ? std::vector<int>{}
                                                   : std::vector<int>{HapticMilliseconds(HapticCue::Launch),
                                                                      HapticMilliseconds(HapticCue::Coin),
                                                                      HapticMilliseconds(HapticCue::Finish)};
        EXPECT_EQ(pulses, expected);
        SoundsMan::MuteSFX(false);
    }
}

}  // namespace
}  // namespace vx
