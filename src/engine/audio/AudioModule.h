#pragma once
// Puts an audio device in place for one run and updates it every frame (starts delayed sounds,
// lets go of ended ones). Headless runs and tests use the virtual device; the window build asks
// for OpenAL and falls back to the virtual device, with a log line, when no output opens.

#include <memory>

#include "engine/EngineModule.h"
#include "engine/audio/AudioDevice.h"

namespace vx {

enum class AudioBackend { Virtual, OpenAL };

class AudioModule final : public EngineModule {
public:
    explicit AudioModule(AudioBackend backend = AudioBackend::Virtual);
    ~AudioModule() override;

    AudioDevice& device() { return *m_device; }

    void OnFrameBegin() override;
    void OnQuit() override;

private:
    std::unique_ptr<AudioDevice> m_device;
};

}  // namespace vx
