/*
 * Chooses the output for a run, installs it as the current device and pumps it at each frame's
 * beginning. Quitting and destruction both silence its voices.
 */
#include "engine/audio/AudioModule.h"

#include "engine/Log.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/audio/VirtualAudioDevice.h"

namespace vx {

AudioModule::AudioModule(AudioBackend backend) {
    if (backend == AudioBackend::OpenAL) {
        std::string error;
        if (auto openal = OpenAlAudioDevice::Open(&error)) {
            Debug::Log("Audio: playing on '" + openal->DeviceName() + "'");
            m_device = std::move(openal);
        } else {
            Debug::LogWarning("Audio: " + error + "; sounds play silently on the virtual device");
        }
    }
    // Covers both the virtual choice and a failed OpenAL start, so m_device is never null after
    // construction.
    if (!m_device) m_device = std::make_unique<VirtualAudioDevice>();
    AudioDevice::Install(m_device.get());
}

// The device takes itself out of service when it goes.
AudioModule::~AudioModule() {
    m_device->StopAll();
}

void AudioModule::OnFrameBegin() {
    m_device->Update();
}

void AudioModule::OnQuit() {
    m_device->StopAll();
}

}  // namespace vx
