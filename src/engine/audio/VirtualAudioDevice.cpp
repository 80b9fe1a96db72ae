#include "engine/audio/VirtualAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {
// A pitch of 0 or less would never end a voice; it plays at the slowest speed instead.
constexpr float c_minimumPitch = 1e-3f;
}  // namespace

bool VirtualAudioDevice::BeginVoice(Voice& voice) {
    voice.slot = 0;
    return true;
}

double VirtualAudioDevice::Elapsed(const Voice& voice, float pitch) const {
    double since = std::max(0.0, Now() - voice.positionAt);
    return voice.position + since * std::max(pitch, c_minimumPitch);
}

void VirtualAudioDevice::ApplySettings(Voice& voice, const AudioVoiceSettings& previous) {
    // Bank what played at the old pitch; the rest runs at the new one.
    voice.position = Elapsed(voice, previous.pitch);
    if (previous.loop && voice.clip->length() > 0)
        voice.position = std::fmod(voice.position, voice.clip->length());
    voice.positionAt = std::max(Now(), voice.positionAt);
}

bool VirtualAudioDevice::HasEnded(const Voice& voice) const {
    if (voice.settings.loop) return false;
    return Elapsed(voice, voice.settings.pitch) >= voice.clip->length() - 1e-9;
}

double VirtualAudioDevice::Position(const Voice& voice) const {
    double elapsed = Elapsed(voice, voice.settings.pitch);
    double length = voice.clip->length();
    if (length <= 0) return 0.0;
    return voice.settings.loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

}  // namespace vx
