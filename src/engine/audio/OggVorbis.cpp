/*
 * Turns an Ogg Vorbis stream in memory into interleaved 16-bit samples through stb_vorbis.
 * DecodeOggVorbis opens the decoder, checks the channel count and then pulls chunks until none
 * come. Once the open has succeeded, each way out has to pass stb_vorbis_close, or the decoder
 * leaks.
 */
#include "engine/audio/OggVorbis.h"

#include <climits>
#include <cstring>

// The decoder's implementation lives in this file alone (its macros stay here).
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace vx {

bool LooksLikeOgg(const unsigned char* bytes, size_t size) {
    // The size test comes first so that memcmp does not read past a shorter input.
    return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
}

std::optional<DecodedSound> DecodeOggVorbis(const unsigned char* bytes, size_t size, std::string* error,
                                            size_t maxSamples) {
    auto fail = [&](const std::string& why) -> std::optional<DecodedSound> {
        if (error) *error = why;
        return std::nullopt;
    };
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(INT_MAX)) return fail("the Ogg Vorbis stream is too large");
    int code = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes, static_cast<int>(size), &code, nullptr);
    if (!v) return fail("not a readable Ogg Vorbis stream (decoder error " + std::to_string(code) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    DecodedSound sound;
    sound.sampleRate = static_cast<int>(info.sample_rate);
    sound.channels = info.channels;
    if (sound.channels < 1 || sound.channels > 2) {
        stb_vorbis_close(v);
        return fail(std::to_string(sound.channels) + " channels; only mono and stereo sounds are supported");
    }
    short chunk[4096];
    for (;;) {
        // The 4096 counts shorts over all channels while the result counts frames: stereo gives at
        // most 2048 frames, which count turns back into 4096 samples.
        const int frames = stb_vorbis_get_samples_short_interleaved(v, sound.channels, chunk, 4096);
        if (frames <= 0) break;
        const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(sound.channels);
        // Tested before the insert, so the samples never grow past maxSamples; exactly maxSamples
        // still passes.
        if (sound.samples.size() + count > maxSamples) {
            stb_vorbis_close(v);
            return fail("the Ogg Vorbis stream decodes to more than " + std::to_string(maxSamples) +
                        " samples");
        }
        sound.samples.insert(sound.samples.end(), chunk, chunk + count);
    }
    // Has to be read before the close, which frees the decoder.
    const int last = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    if (sound.samples.empty())
        return fail("the Ogg Vorbis stream holds no samples (decoder error " + std::to_string(last) + ")");
    if (sound.sampleRate <= 0) return fail("no sample rate");
    return sound;
}

}  // namespace vx
