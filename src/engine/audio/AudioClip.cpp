#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace vx {
namespace {

// Largest sound file read, in bytes (the longest shipped sound is a few seconds).
constexpr size_t c_maxWavBytes = 64u << 20;

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void WriteLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// SDL allocates what a chunk's size claims before it reads the chunk, so a damaged header
// (a data chunk of 4 GB in a file of 200 bytes) would ask for gigabytes. Every size is cut to
// what the file holds before SDL sees it; a file cut short still plays what it has.
void CutChunkSizesToTheFile(std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return;
    WriteLe32(bytes, 4, std::min<uint32_t>(ReadLe32(bytes, 4), static_cast<uint32_t>(bytes.size() - 8)));
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const size_t room = bytes.size() - at - 8;
        uint32_t size = ReadLe32(bytes, at + 4);
        if (size > room) {
            size = static_cast<uint32_t>(room);
            WriteLe32(bytes, at + 4, size);
        }
        at += 8 + size + (size & 1u);
    }
}

}  // namespace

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
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open the file");
    std::vector<uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) > c_maxWavBytes)
        return fail("larger than " + std::to_string(c_maxWavBytes >> 20) + " MB");
    bytes.resize(static_cast<size_t>(fileSize));
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), fileSize)) return fail("cannot read the file");
    CutChunkSizesToTheFile(bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(std::string("cannot read the file: ") + SDL_GetError());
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
        if (!samples.empty()) std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
    }
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(spec.channels));
    if (samples.empty()) return fail("the file holds no samples");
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
