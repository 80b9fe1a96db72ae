/*
 * Holds the master volume for the process; devices read it when they pump.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/ProcessStatic.h"
#include "engine/Registry.h"
#include "engine/audio/AudioDevice.h"

namespace vx {

namespace {
ProcessStatic<float> s_volume(1.0f);
const bool s_registered = Registry::Type<AudioListener>("AudioListener").Done();
}  // namespace

float AudioListener::volume() {
    return *s_volume;
}

void AudioListener::SetVolume(float volume) {
    s_volume = std::clamp(volume, 0.0f, 1.0f);
    // Pumping at once makes playing sounds follow without waiting for the next frame.
    AudioDevice::Current().Update();
}

}  // namespace vx
