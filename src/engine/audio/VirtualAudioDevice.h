#pragma once
// The audio device of headless runs and tests: no sound comes out, but every voice plays for
// exactly as long as a real one would. A voice started at game time t with clip length L and
// pitch p plays until t + L / p (a pitch change part way rescales the rest); a looping voice
// plays until stopped. Deterministic for a given sequence of frames.

#include "engine/audio/AudioDevice.h"

namespace vx {

class VirtualAudioDevice final : public AudioDevice {
public:
    explicit VirtualAudioDevice(Clock clock = nullptr) : AudioDevice(std::move(clock)) {}

protected:
    bool BeginVoice(Voice& voice) override;
    void EndVoice(Voice&) override {}
    void ApplySettings(Voice& voice, const AudioVoiceSettings& previous) override;
    bool HasEnded(const Voice& voice) const override;
    double Position(const Voice& voice) const override;

private:
    /// Seconds into the clip without wrapping loops.
    double Elapsed(const Voice& voice, float pitch) const;
};

}  // namespace vx
