/*
 * Keeps the voices and their schedule, and leaves the sound itself to the back end's virtual
 * methods. Play stores a voice and starts it at once or leaves it waiting; Pump later starts the
 * due ones and removes those the back end reports as ended. Most queries pump first, so their
 * answers hold for the present moment and not for the last frame. A voice that is in the map is
 * waiting or playing; one that is not is over.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/App.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/VirtualAudioDevice.h"

namespace vx {

namespace {
AudioDevice* s_installed = nullptr;
// Shared by all devices and counted from 1, because 0 means no voice.
uint64_t s_nextVoice = 1;
// Start times within this much of the clock count as due: delays arrive as floats and frame
// times are sums of doubles, so a start at 0.3 s must not slip to the frame after 0.3 s.
constexpr double c_dueSlack = 1e-6;
}  // namespace

AudioDevice::AudioDevice(Clock clock) : m_clock(std::move(clock)) {
}

AudioDevice::~AudioDevice() {
    if (s_installed == this) s_installed = nullptr;
}

AudioDevice& AudioDevice::Current() {
    if (s_installed) return *s_installed;
    // Sources outside a run with an audio module still work; each run starts with no voices.
    static VirtualAudioDevice fallback;
    // Only compared with the current run, never dereferenced.
    static const App* fallbackRun = nullptr;
    if (App::Current() != fallbackRun) {
        fallback.StopAll();
        fallbackRun = App::Current();
    }
    return fallback;
}

void AudioDevice::Install(AudioDevice* device) {
    s_installed = device;
}

double AudioDevice::Now() const {
    return m_clock ? m_clock() : Time::time();
}

AudioDevice::VoiceId AudioDevice::Play(std::shared_ptr<const AudioClip> clip,
                                       const AudioVoiceSettings& settings, double delaySeconds,
                                       std::string traceName) {
    if (!clip) return 0;
    // Voices that have ended give back their channels before the new one looks for one.
    Pump();
    VoiceId id = s_nextVoice++;
    Voice voice;
    voice.id = id;
    voice.clip = std::move(clip);
    voice.settings = settings;
    voice.traceName = std::move(traceName);
    voice.startAt = Now() + (delaySeconds > 0 ? delaySeconds : 0.0);
    // The voice goes into the map first because StartVoice erases it there if the back end refuses
    // it. The id is returned even then and reads as not playing.
    Voice& stored = m_voices.emplace(id, std::move(voice)).first->second;
    if (delaySeconds <= 0) StartVoice(stored);
    return id;
}

void AudioDevice::StartVoice(Voice& voice) {
    voice.started = true;
    voice.position = 0;
    // Timing counts from the planned start, not from the frame that noticed it: a voice due at
    // 2.30 and started at 2.31 has its position anchored at 2.30.
    voice.positionAt = voice.startAt;
    VoiceId id = voice.id;
    if (!BeginVoice(voice)) {
        m_voices.erase(id);
        return;
    }
    // Reached only once the back end has accepted the voice, so a refused one leaves no trace
    // line.
    Trace::Emit("sound", OrderedJson{{"name", voice.traceName}});
}

void AudioDevice::Pump() {
    float listener = AudioListener::volume();
    if (listener != m_masterVolume) {
        m_masterVolume = listener;
        ApplyMasterVolume(listener);
    }
    double now = Now();
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        Voice& voice = it->second;
        if (!voice.started && voice.startAt <= now + c_dueSlack) {
            VoiceId id = voice.id;
            StartVoice(voice);
            // Starting a voice can also evict others from the map, so the walk resumes by id and
            // not from an old iterator.
            it = m_voices.upper_bound(id);  // StartVoice may have dropped it
            continue;
        }
        if (voice.started && HasEnded(voice)) {
            EndVoice(voice);
            it = m_voices.erase(it);
            continue;
        }
        ++it;
    }
}

void AudioDevice::Update() {
    Pump();
}

void AudioDevice::Stop(VoiceId id) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) return;
    if (it->second.started) EndVoice(it->second);
    m_voices.erase(it);
}

void AudioDevice::StopAll() {
    for (auto& [id, voice] : m_voices)
        if (voice.started) EndVoice(voice);
    m_voices.clear();
}

bool AudioDevice::IsPlaying(VoiceId id) {
    if (id == 0) return false;
    Pump();
    return m_voices.count(id) != 0;
}

double AudioDevice::PlaybackTime(VoiceId id) {
    Pump();
    auto it = m_voices.find(id);
    if (it == m_voices.end() || !it->second.started) return 0.0;
    return Position(it->second);
}

void AudioDevice::SetSettings(VoiceId id, const AudioVoiceSettings& settings) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) return;
    AudioVoiceSettings previous = it->second.settings;
    // Stored for a waiting voice too, which then starts with the new values.
    it->second.settings = settings;
    if (it->second.started) ApplySettings(it->second, previous);
}

int AudioDevice::ActiveVoiceCount() {
    Pump();
    return static_cast<int>(m_voices.size());
}

AudioDevice::Voice* AudioDevice::OldestStartedVoice() {
    // The slot test passes over the voice that is just being started: it is marked started but has
    // no channel yet, and must not be evicted to make room for itself.
    for (auto& [id, voice] : m_voices)
        if (voice.started && voice.slot >= 0) return &voice;
    return nullptr;
}

void AudioDevice::Evict(VoiceId id) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) return;
    EndVoice(it->second);
    m_voices.erase(it);
}

}  // namespace vx
