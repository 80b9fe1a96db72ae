#pragma once
// The audio device of the window build, on OpenAL Soft.
//
// Clips are uploaded to AL buffers once (per clip, on first play); voices play on a fixed pool
// of AL sources, so a sound requested while another copy of it plays is heard twice. When every
// source is busy, the voice that started first gives up its source. Sources are head-relative
// and unattenuated: the game's sounds are not placed in space. The listener gain is the master
// volume (`AudioListener::volume`).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace vx {

class OpenAlAudioDevice final : public AudioDevice {
public:
    /// Opens the default output device; null with the reason in `error` if there is none.
    static std::unique_ptr<OpenAlAudioDevice> Open(std::string* error, Clock clock = nullptr);
    ~OpenAlAudioDevice() override;

    /// The output device's name as OpenAL reports it.
    const std::string& DeviceName() const { return m_deviceName; }

    static constexpr int c_sourcePoolSize = 32;

    void SetPaused(bool paused) override;

protected:
    bool BeginVoice(Voice& voice) override;
    void EndVoice(Voice& voice) override;
    void ApplySettings(Voice& voice, const AudioVoiceSettings& previous) override;
    bool HasEnded(const Voice& voice) const override;
    double Position(const Voice& voice) const override;
    void ApplyMasterVolume(float volume) override;

private:
    explicit OpenAlAudioDevice(Clock clock);
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void ApplyToSource(unsigned source, const AudioVoiceSettings& settings);

    void* m_device = nullptr;   // ALCdevice*
    void* m_context = nullptr;  // ALCcontext*
    std::string m_deviceName;
    std::vector<unsigned> m_sources;
    std::vector<bool> m_sourceBusy;
    std::vector<unsigned> m_pausedSources;  // playing when the game went to the background
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // kept so the key stays valid
        unsigned buffer = 0;
    };
    std::map<const AudioClip*, Buffer> m_buffers;
};

}  // namespace vx
