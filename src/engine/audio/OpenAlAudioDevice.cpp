/*
 * Plays the voices of the base class on a fixed pool of OpenAL sources. Open builds the device,
 * context and pool; BeginVoice then ties a voice to a free source by writing its index to
 * voice.slot, and EndVoice undoes that. The same index serves m_sources and m_sourceBusy, and a
 * slot of -1 means the voice has no source, which the methods taking a voice check before they
 * touch OpenAL. Sample data is uploaded on first use and cached per clip until the device is
 * destroyed.
 */
#include "engine/audio/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/efx.h>
#endif

#include <algorithm>

#include "engine/Log.h"

namespace vx {

namespace {
// OpenAL accepts only a pitch above zero, so a pitch of 0 or less plays at 0.001 instead.
constexpr float c_minimumPitch = 1e-3f;

ALCdevice* AsDevice(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* AsContext(void* p) {
    return static_cast<ALCcontext*>(p);
}
}  // namespace

OpenAlAudioDevice::OpenAlAudioDevice(Clock clock) : AudioDevice(std::move(clock)) {
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(std::string* error, Clock clock) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<OpenAlAudioDevice> {
        if (error) *error = why;
        return nullptr;
    };
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return fail("no OpenAL output device could be opened");
        // The game plays through its own pool of sources and uses no effects: a context sized for
        // that, without the auxiliary sends (each voice would carry their mixing state; about
        // 0.75 MiB with OpenAL Soft's default two).
#if !defined(__EMSCRIPTEN__)
    const ALCint attributes[] = {
        ALC_MONO_SOURCES, c_sourcePoolSize, ALC_STEREO_SOURCES, 0, ALC_MAX_AUXILIARY_SENDS, 0, 0};
#else
    // The browser's OpenAL has no effects and refuses attributes it does not know: its defaults.
    const ALCint* attributes = nullptr;
#endif
    ALCcontext* context = alcCreateContext(device, attributes);
    // Until self owns them below, context and device have to be released by hand here.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return fail("the OpenAL device gave no context");
    }
    std::unique_ptr<OpenAlAudioDevice> self(new OpenAlAudioDevice(std::move(clock)));
    // From here the destructor of self releases device and context, so the later failure return
    // needs no cleanup of its own.
    self->m_device = device;
    self->m_context = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    self->m_deviceName = name ? name : "";

    // Clears any earlier error, so that the check after alGenSources speaks of that call alone.
    alGetError();
    std::vector<ALuint> sources(c_sourcePoolSize, 0);
    alGenSources(c_sourcePoolSize, sources.data());
    if (alGetError() != AL_NO_ERROR) return fail("the OpenAL device gave no sources");
    for (ALuint s : sources) {
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        self->m_sources.push_back(s);
    }
    self->m_sourceBusy.assign(self->m_sources.size(), false);
    alListenerf(AL_GAIN, self->masterVolume());
    return self;
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    // Called here and not left to the base destructor: by then this class's EndVoice could no
    // longer be reached, and the sources would be gone.
    StopAll();
    if (!m_context) return;
    alcMakeContextCurrent(AsContext(m_context));
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source.
    if (!m_sources.empty()) alDeleteSources(static_cast<ALsizei>(m_sources.size()), m_sources.data());
    for (auto& [clip, buffer] : m_buffers)
        alDeleteBuffers(1, &buffer.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(AsContext(m_context));
    alcCloseDevice(AsDevice(m_device));
}

// Returns the AL buffer of the clip, uploading it on first use, or 0 if OpenAL refuses it. A
// failure is not cached, so the next play tries again and logs again. The size handed over is in
// bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400 bytes.
unsigned OpenAlAudioDevice::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = m_buffers.find(clip.get()); it != m_buffers.end()) return it->second.buffer;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip->samples().data(),
                 static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        Debug::LogError("Audio: the sound '" + clip->name() + "' could not be handed to OpenAL");
        return 0;
    }
    m_buffers[clip.get()] = Buffer{clip, buffer};
    return buffer;
}

void OpenAlAudioDevice::ApplyToSource(unsigned source, const AudioVoiceSettings& settings) {
    alSourcef(source, AL_GAIN, std::clamp(settings.volume, 0.0f, 1.0f));
    alSourcef(source, AL_PITCH, std::max(settings.pitch, c_minimumPitch));
    alSourcei(source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
}

bool OpenAlAudioDevice::BeginVoice(Voice& voice) {
    if (voice.clip->samples().empty()) return false;
    // Settled before a source is sought, so a clip that cannot be played does not cost another
    // voice its source.
    ALuint buffer = BufferFor(voice.clip);
    if (buffer == 0) return false;
    auto free = std::find(m_sourceBusy.begin(), m_sourceBusy.end(), false);
    if (free == m_sourceBusy.end()) {
        Voice* oldest = OldestStartedVoice();
        if (!oldest) return false;
        Evict(oldest->id);
        // Evicting a voice should have cleared its busy flag through EndVoice; the second search
        // finds that slot, and gives up if none was freed.
        free = std::find(m_sourceBusy.begin(), m_sourceBusy.end(), false);
        if (free == m_sourceBusy.end()) return false;
    }
    int slot = static_cast<int>(free - m_sourceBusy.begin());
    ALuint source = m_sources[static_cast<size_t>(slot)];
    // OpenAL does not let the buffer of a playing or paused source be changed, so the source is
    // stopped first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    ApplyToSource(source, voice.settings);
    alSourcePlay(source);
    m_sourceBusy[static_cast<size_t>(slot)] = true;
    voice.slot = slot;
    return true;
}

void OpenAlAudioDevice::EndVoice(Voice& voice) {
    if (voice.slot < 0) return;
    ALuint source = m_sources[static_cast<size_t>(voice.slot)];
    alSourceStop(source);
    // Detaches the buffer, so an idle source holds no clip data.
    alSourcei(source, AL_BUFFER, 0);
    m_sourceBusy[static_cast<size_t>(voice.slot)] = false;
    voice.slot = -1;
}

void OpenAlAudioDevice::ApplySettings(Voice& voice, const AudioVoiceSettings&) {
    if (voice.slot >= 0) ApplyToSource(m_sources[static_cast<size_t>(voice.slot)], voice.settings);
}

void OpenAlAudioDevice::SetPaused(bool paused) {
    if (paused) {
        for (ALuint source : m_sources) {
            ALint state = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // Only sources that were playing are remembered; resuming all of them would also start
            // idle ones. A second pause in a row finds none playing and leaves the list as it was.
            if (state != AL_PLAYING) continue;
            alSourcePause(source);
            m_pausedSources.push_back(source);
        }
    } else {
        for (ALuint source : m_pausedSources)
            alSourcePlay(source);
        m_pausedSources.clear();
    }
}

bool OpenAlAudioDevice::HasEnded(const Voice& voice) const {
    if (voice.slot < 0) return true;
    ALint state = AL_STOPPED;
    alGetSourcei(m_sources[static_cast<size_t>(voice.slot)], AL_SOURCE_STATE, &state);
    // A paused source does not count as ended, so voices survive a stay in the background. A
    // looping source does not stop by itself and lasts until EndVoice.
    return state == AL_STOPPED || state == AL_INITIAL;
}

double OpenAlAudioDevice::Position(const Voice& voice) const {
    if (voice.slot < 0) return 0.0;
    ALfloat seconds = 0;
    // The offset is measured in the clip's own seconds, not in elapsed time: at pitch 2, one
    // second of playing reads as about 2.
    alGetSourcef(m_sources[static_cast<size_t>(voice.slot)], AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlAudioDevice::ApplyMasterVolume(float volume) {
    alListenerf(AL_GAIN, std::max(volume, 0.0f));
}

}  // namespace vx
