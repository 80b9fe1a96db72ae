#pragma once
// A sound on a game object: a clip with its volume, pitch and loop switch, played, delayed,
// stopped and asked whether it plays.
//
// `Play` (re)starts the source's own voice from the beginning; `PlayOneShot` adds a voice that
// overlaps whatever plays already. `isPlaying` and `time` speak of the source's own voice only;
// `Stop`, disabling and destroying end the one-shots too. A source plays only while it is
// enabled on an active object. With `playOnAwake` (default true, as in the component model the
// game was designed on) the source plays whenever it becomes enabled.
//
// Every voice that starts is written to the trace as kind "sound" with the object's name.
//
// Scene fields: "clip" (content path of a WAV file, or null), "volume" (0..1, default 1),
// "pitch" (default 1), "loop" (default false), "playOnAwake" (default true).

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace vx {

class AudioSource final : public Component {
public:
    const std::shared_ptr<const AudioClip>& clip() const { return m_clip; }
    float volume() const;
    /// Clamped to 0..1; applies at once to what plays.
    void SetVolume(float volume);
    float pitch() const { return m_pitch; }
    /// Applies at once to what plays.
    void SetPitch(float pitch);
    bool loop() const { return m_loop; }
    void SetLoop(bool loop);
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }

    void Play();
    /// Starts after `seconds` of game time (at once when 0 or less). isPlaying is true meanwhile.
    void PlayDelayed(float seconds);
    /// Plays `clip` once more on top of what plays, at volume × `volumeScale`.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    void Stop();
    bool isPlaying() const;
    /// Seconds into the clip of the source's own voice; 0 when it does not play.
    float time() const;

    /// Takes clip, volume, pitch, loop and playOnAwake from `other` (copies of a sound).
    void CopySettingsFrom(const AudioSource& other);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static bool RegisterType();

private:
    AudioVoiceSettings Settings(float volumeScale = 1.0f) const;
    void ApplySettings();
    void PruneOneShots();

    std::shared_ptr<const AudioClip> m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playOnAwake = true;

    AudioDevice::VoiceId m_voice = 0;
    struct OneShot {
        AudioDevice::VoiceId voice;
        float volumeScale;
    };
    std::vector<OneShot> m_oneShots;
};

}  // namespace vx
