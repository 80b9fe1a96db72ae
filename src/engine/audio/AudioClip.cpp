#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <mutex>

namespace vx {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : m_name(std::move(name)), m_sampleRate(sampleRate), m_channels(channels), m_samples(std::move(samples)) {
}

int64_t AudioClip::samplesPerChannel() const {
    return m_channels > 0 ? static_cast<int64_t>(m_samples.size()) / m_channels : 0;
}

double AudioClip::length() const {
    return m_sampleRate > 0 ? static_cast<double>(samplesPerChannel()) / m_sampleRate : 0.0;
}

std::shared_ptr<const AudioClip> AudioClip::Silence(std::string name, double seconds, int sampleRate) {
    auto frames = static_cast<size_t>(seconds * sampleRate + 0.5);
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, 1, std::vector<int16_t>(frames, 0));
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = file.filename().string() + ": " + why;
        return nullptr;
    };
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return fail("cannot open the file");
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // Frees `rw` whatever the outcome.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        return fail(std::string("not a readable WAV file: ") + SDL_GetError());
    struct Freer {
        Uint8*& p;
        ~Freer() { SDL_FreeWAV(p); }
    } freer{buffer};

    if (spec.channels != 1 && spec.channels != 2)
        return fail(std::to_string(spec.channels) + " channels; only mono and stereo sounds are supported");
    if (spec.freq <= 0) return fail("no sample rate");

    if (length == 0) return fail("the file holds no samples");
    std::vector<int16_t> samples;
    if (spec.format == AUDIO_S16SYS) {
        samples.resize(length / sizeof(int16_t));
        std::memcpy(samples.data(), buffer, samples.size() * sizeof(int16_t));
    } else {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels,
                              spec.freq) < 0)
            return fail(std::string("unsupported sample format: ") + SDL_GetError());
        std::vector<Uint8> work(static_cast<size_t>(length) *
                                static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(work.data(), buffer, length);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) < 0)
            return fail(std::string("cannot convert the samples: ") + SDL_GetError());
        samples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
        std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
    }
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(spec.channels));
    return std::make_shared<const AudioClip>(file.stem().string(), spec.freq, spec.channels,
                                             std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::LoadAsset(const std::string& file, std::string* error) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const AudioClip>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(file); it != cache.end()) {
        if (auto clip = it->second.lock()) return clip;
    }
    auto clip = Load(file, error);
    if (clip) cache[file] = clip;
    return clip;
}

}  // namespace vx
