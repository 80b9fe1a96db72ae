#pragma once
// Ogg Vorbis sounds decoded whole into 16-bit samples (stb_vorbis), for the game's clips: the
// shipped sounds are Ogg Vorbis, a tenth of their size as WAV (the web build downloads them).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

/// Whether `bytes` begin like an Ogg stream ("OggS").
bool LooksLikeOgg(const unsigned char* bytes, size_t size);

/// Decodes a whole Ogg Vorbis stream; nullopt with a reason for a stream that is not one, is
/// damaged, or would decode to more than `maxSamples` samples.
std::optional<DecodedSound> DecodeOggVorbis(const unsigned char* bytes, size_t size, std::string* error,
                                            size_t maxSamples = size_t{64} << 20);

}  // namespace vx
