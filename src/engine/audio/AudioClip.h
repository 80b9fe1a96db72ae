#pragma once
// A sound asset: 16-bit PCM samples, mono or stereo, held in memory.
//
// Clips come from WAV files (8, 16, 24 or 32-bit PCM or 32-bit float; the samples are converted to
// signed 16-bit at their own rate and channel count) or are made in code from samples. A clip
// never changes once made, so sources and devices share it through std::shared_ptr<const>.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class AudioClip {
public:
    /// `samples` are interleaved when `channels` is 2.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    /// Reads a WAV file; null with the reason in `error` if it cannot be read or has more than
    /// two channels. The same file is read once while any clip made from it is alive.
    static std::shared_ptr<const AudioClip> LoadAsset(const std::string& file, std::string* error);
    static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& file, std::string* error);

    /// A clip of `seconds` of silence (tests, placeholders).
    static std::shared_ptr<const AudioClip> Silence(std::string name, double seconds, int sampleRate = 22050);

    /// The file's stem, or the name given in code.
    const std::string& name() const { return m_name; }
    int frequency() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    /// Sample frames (one sample per channel each).
    int64_t samplesPerChannel() const;
    /// Length in seconds at pitch 1.
    double length() const;
    const std::vector<int16_t>& samples() const { return m_samples; }

private:
    std::string m_name;
    int m_sampleRate;
    int m_channels;
    std::vector<int16_t> m_samples;
};

}  // namespace vx
