#pragma once
// The sound output that audio sources play through.
//
// A device plays voices: one clip each, with a volume, a pitch and a loop switch, started at
// once or after a delay of game time. The device keeps the schedule itself (so both back ends
// start delayed voices alike, at the first frame whose game time reaches the start) and writes
// every voice that starts to the trace as kind "sound" with the name it was given.
//
// Two back ends: `VirtualAudioDevice` (headless runs and tests: nothing is heard, and a voice
// plays for exactly its clip's length divided by its pitch, counted in game time) and
// `OpenAlAudioDevice` (the window build). `AudioModule` installs one per run; without a module,
// sources play on a virtual device of their own so that game code never has to check.
//
// Main thread only. Voice ids are unique for the whole process, so an id kept from another
// device or run simply reads as not playing.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace vx {

struct AudioVoiceSettings {
    /// Linear gain, 0..1.
    float volume = 1.0f;
    /// Playback speed factor; 2 plays an octave up in half the time.
    float pitch = 1.0f;
    bool loop = false;
};

class AudioDevice {
public:
    using VoiceId = uint64_t;  // 0 is no voice
    /// The time the schedule follows, in seconds; by default the game time of the run.
    using Clock = std::function<double()>;

    explicit AudioDevice(Clock clock = nullptr);
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// The device of the current run (the installed one, else a virtual fallback).
    static AudioDevice& Current();
    /// Makes `device` the current one (null: back to the fallback).
    static void Install(AudioDevice* device);

    /// Starts `clip` after `delaySeconds` (at once when 0 or less). `traceName` is what the
    /// trace's "sound" line names when the voice starts. Returns 0 if there is no clip.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const AudioVoiceSettings& settings,
                 double delaySeconds, std::string traceName);
    /// Ends the voice now (also one still waiting for its start).
    void Stop(VoiceId voice);
    /// True from Play until the voice ends or is stopped, also while it waits for its start.
    bool IsPlaying(VoiceId voice);
    /// Seconds into the clip (0 while waiting for the start or once ended).
    double PlaybackTime(VoiceId voice);
    /// Changes volume, pitch or loop of a voice while it plays.
    void SetSettings(VoiceId voice, const AudioVoiceSettings& settings);
    /// Starts voices that are due, lets go of ended ones, follows the listener volume. Once a
    /// frame; the other operations catch up by themselves too.
    void Update();
    /// Stops every voice.
    void StopAll();
    /// The game went to the background (true) or came back (false): what is heard holds where it
    /// is and goes on from there. The virtual device needs nothing, as game time stops too.
    virtual void SetPaused(bool paused) {}

    /// Voices that play or wait for their start.
    int ActiveVoiceCount();
    float masterVolume() const { return m_masterVolume; }

protected:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        AudioVoiceSettings settings;
        std::string traceName;
        double startAt = 0;  // clock seconds
        bool started = false;
        int slot = -1;        // back-end channel
        double position = 0;  // seconds into the clip at `positionAt` (virtual timing)
        double positionAt = 0;
    };

    double Now() const;
    /// Starts the voice's sound; false if it cannot be played at all.
    virtual bool BeginVoice(Voice& voice) = 0;
    virtual void EndVoice(Voice& voice) = 0;
    virtual void ApplySettings(Voice& voice, const AudioVoiceSettings& previous) = 0;
    virtual bool HasEnded(const Voice& voice) const = 0;
    virtual double Position(const Voice& voice) const = 0;
    virtual void ApplyMasterVolume(float volume) {}

    /// The earliest started voice, for back ends that run out of channels.
    Voice* OldestStartedVoice();
    /// Ends and forgets a started voice (its channel is taken by another).
    void Evict(VoiceId voice);

private:
    void StartVoice(Voice& voice);
    void Pump();

    Clock m_clock;
    std::map<VoiceId, Voice> m_voices;  // by id: start order
    float m_masterVolume = 1.0f;
};

}  // namespace vx
