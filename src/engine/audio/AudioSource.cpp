/*
 * Turns a component's fields and calls into voices on the current audio device. The source keeps
 * only voice ids: one for its own voice and a list for one-shots, each with its volume scale. The
 * device decides when a voice is over, so playing state and time are asked of it and not stored
 * here. Setters change the field first and then push fresh settings to all these voices.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = AudioSource::RegisterType();
}

bool AudioSource::RegisterType() {
    return Registry::Type<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::m_clip)
        .Field("volume", &AudioSource::m_volume)
        .Field("pitch", &AudioSource::m_pitch)
        .Field("loop", &AudioSource::m_loop)
        .Field("playOnAwake", &AudioSource::m_playOnAwake)
        .Handler("Play", &AudioSource::Play)
        .Handler("Stop", &AudioSource::Stop)
        .Done();
}

float AudioSource::volume() const {
    // Clamped on reading as well, because the registered scene field writes m_volume without going
    // through SetVolume.
    return std::clamp(m_volume, 0.0f, 1.0f);
}

AudioVoiceSettings AudioSource::Settings(float volumeScale) const {
    AudioVoiceSettings s;
    // The product is clamped again, since a scale may exceed 1: volume 0.5 with scale 3 gives 1,
    // not 1.5.
    s.volume = std::clamp(volume() * volumeScale, 0.0f, 1.0f);
    s.pitch = m_pitch;
    s.loop = m_loop;
    return s;
}

void AudioSource::ApplySettings() {
    AudioDevice& device = AudioDevice::Current();
    if (m_voice) device.SetSettings(m_voice, Settings());
    for (const OneShot& shot : m_oneShots) {
        // Worked out anew from the stored scale, so a one-shot keeps its relation to the source's
        // volume. Looping stays off, or a looping source would make its one-shots endless.
        AudioVoiceSettings s = Settings(shot.volumeScale);
        s.loop = false;
        device.SetSettings(shot.voice, s);
    }
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    ApplySettings();
}

void AudioSource::SetPitch(float pitch) {
    m_pitch = pitch;
    ApplySettings();
}

void AudioSource::SetLoop(bool loop) {
    m_loop = loop;
    ApplySettings();
}

void AudioSource::Play() {
    PlayDelayed(0.0f);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource '" + gameObject().name() +
                          "' cannot play while it is disabled or inactive");
        return;
    }
    AudioDevice& device = AudioDevice::Current();
    // The old voice must be stopped before its id is overwritten; afterwards this source could no
    // longer reach it.
    if (m_voice) device.Stop(m_voice);
    // Without a clip the device returns 0, which leaves the source with no voice.
    m_voice = device.Play(m_clip, Settings(), seconds, gameObject().name());
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource '" + gameObject().name() +
                          "' cannot play while it is disabled or inactive");
        return;
    }
    // Finished one-shots are dropped here, so the list does not grow with every sound played.
    PruneOneShots();
    AudioVoiceSettings s = Settings(volumeScale);
    s.loop = false;
    if (AudioDevice::VoiceId voice =
            AudioDevice::Current().Play(std::move(clip), s, 0.0, gameObject().name()))
        m_oneShots.push_back({voice, volumeScale});
}

void AudioSource::PruneOneShots() {
    AudioDevice& device = AudioDevice::Current();
    std::erase_if(m_oneShots, [&](const OneShot& shot) { return !device.IsPlaying(shot.voice); });
}

void AudioSource::Stop() {
    AudioDevice& device = AudioDevice::Current();
    if (m_voice) device.Stop(m_voice);
    m_voice = 0;
    for (const OneShot& shot : m_oneShots)
        device.Stop(shot.voice);
    m_oneShots.clear();
}

bool AudioSource::isPlaying() const {
    return m_voice != 0 && AudioDevice::Current().IsPlaying(m_voice);
}

float AudioSource::time() const {
    return m_voice ? static_cast<float>(AudioDevice::Current().PlaybackTime(m_voice)) : 0.0f;
}

// Copies the fields only: voices already playing here keep their clip and settings until the next
// setter or Play.
void AudioSource::CopySettingsFrom(const AudioSource& other) {
    m_clip = other.m_clip;
    m_volume = other.m_volume;
    m_pitch = other.m_pitch;
    m_loop = other.m_loop;
    m_playOnAwake = other.m_playOnAwake;
}

void AudioSource::OnEnable() {
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace vx
