#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace vx {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : m_name(std::move(name)), m_sampleRate(sampleRate), m_channels(channels), m_samples(std::move(samples)) {
}

// Counts frames, not single values: 10 stored samples in 2 channels are 5 frames. A channel count
// of zero gives 0 instead of a division by zero.
int64_t AudioClip::samplesPerChannel() const {
    return m_channels > 0 ? static_cast<int64_t>(m_samples.size()) / m_channels : 0;
}

double AudioClip::length() const {
    return m_sampleRate > 0 ? static_cast<double>(samplesPerChannel()) / m_sampleRate : 0.0;
}

std::shared_ptr<const AudioClip> AudioClip::Silence(std::string name, double seconds, int sampleRate) {
    // Adding 0.5 before the cast rounds to the nearest frame, so a product that lands just below a
    // whole number does not lose one. Half a second at 22050 Hz gives 11025 frames.
    auto frames = static_cast<size_t>(seconds * sampleRate + 0.5);
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, 1, std::vector<int16_t>(frames, 0));
}

namespace {

// Starts at the last byte, the most significant one, and shifts the rest in below it: the bytes 34
// 12 (hex) become 0x1234. The result holds at most 4 bytes.
uint32_t ReadLe(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// One sample of `bits` (8 unsigned; 16, 24, 32 signed; or 32-bit float) as signed 16-bit.
int16_t ToSixteenBits(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        uint32_t raw = ReadLe(p, 4);
        float f = 0;
        std::memcpy(&f, &raw, sizeof f);
        if (!(f == f)) f = 0;  // NaN is silence
        f = std::clamp(f, -1.0f, 1.0f);
        return static_cast<int16_t>(std::lround(f * 32767.0f));
    }
    switch (bits) {
        case 8:
            return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16:
            return static_cast<int16_t>(ReadLe(p, 2));
        case 24:
            return static_cast<int16_t>(ReadLe(p + 1, 2));
        default:
            return static_cast<int16_t>(ReadLe(p + 2, 2));
    }
}

}  // namespace

// RIFF WAVE with integer PCM (8, 16, 24 or 32 bits) or 32-bit float samples, plain or in the
// extensible format; chunks other than "fmt " and "data" are skipped.
std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = file.filename().string() + ": " + why;
        return nullptr;
    };
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return fail("cannot open the file");
    // The whole file in one read (a byte at a time through a stream iterator took longer than
    // the rest of a level load's sounds).
    const std::streamoff length = in.tellg();
    if (length < 0) return fail("cannot read the file");
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    in.seekg(0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length))
        return fail("cannot read the file");
    const size_t size = bytes.size();
    const unsigned char* data = bytes.data();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a readable WAV file: no RIFF WAVE header");

    int format = 0, channels = 0, sampleRate = 0, bits = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const unsigned char* chunk = data + at;
        const size_t length = ReadLe(chunk + 4, 4);
        const size_t body = at + 8;
        const size_t available = std::min(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) return fail("not a readable WAV file: short format chunk");
            format = static_cast<int>(ReadLe(data + body, 2));
            channels = static_cast<int>(ReadLe(data + body + 2, 2));
            sampleRate = static_cast<int>(ReadLe(data + body + 4, 4));
            bits = static_cast<int>(ReadLe(data + body + 14, 2));
            // The extensible format names the real one in the first two bytes of its sub-format.
            if (format == 0xFFFE && available >= 26) format = static_cast<int>(ReadLe(data + body + 24, 2));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = available;  // a file cut short keeps what it has
        }
        at = body + length + (length & 1);
    }
    if (format == 0) return fail("not a readable WAV file: no format chunk");
    if (!samples) return fail("not a readable WAV file: no data chunk");
    const bool isFloat = format == 3;
    if (!((format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (isFloat && bits == 32)))
        return fail("unsupported sample format (format " + std::to_string(format) + ", " +
                    std::to_string(bits) + " bits)");
    if (channels != 1 && channels != 2)
        return fail(std::to_string(channels) + " channels; only mono and stereo sounds are supported");
    if (sampleRate <= 0) return fail("no sample rate");

    const size_t step = static_cast<size_t>(bits / 8);
    const size_t frames = sampleBytes / (step * static_cast<size_t>(channels));
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    if (out.empty()) {
        // A data chunk shorter than one frame: a clip of no samples (and nothing to copy).
    } else if (format == 1 && bits == 16 && std::endian::native == std::endian::little) {
        std::memcpy(out.data(), samples, out.size() * sizeof(int16_t));  // already what we keep
    } else {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = ToSixteenBits(samples + i * step, bits, isFloat);
    }
    return std::make_shared<const AudioClip>(file.stem().string(), sampleRate, channels, std::move(out));
}

std::shared_ptr<const AudioClip> AudioClip::LoadAsset(const std::string& file, std::string* error) {
    // Held during the load as well, so two threads that ask for the same file do not both read it.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const AudioClip>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(file); it != cache.end()) {
        if (auto clip = it->second.lock()) return clip;
    }
    auto clip = Load(file, error);
    // Failures are not stored, so a later call tries the file again. The key is the path text as
    // given; two spellings of one path are two entries.
    if (clip) cache[file] = clip;
    return clip;
}

}  // namespace vx
