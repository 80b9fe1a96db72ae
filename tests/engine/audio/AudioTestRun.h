/*
 * Writes everything an App needs to disk and creates the App, but leaves it unstarted, so a test
 * can still add or replace files with WriteText before Start loads the scenes. Frames then moves
 * the game on by fixed steps, independent of real time. What was played is learnt by reading the
 * trace file back through Sounds and CountSounds. WriteWav and SoundObject stand on their own and
 * also serve tests that need just a file or a scene entry.
 */
#pragma once
// A small run of the game for sound tests: a content folder in a scratch folder with WAV files
// of known lengths and the given scenes, an App with the audio module (virtual device) and a
// trace file, and readers for the "sound" lines of the trace.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/audio/AudioModule.h"
#include "platform/ScratchFolder.h"

namespace vx::test_support {

/// Writes a PCM WAV file of `seconds` of a quiet 440 Hz tone.
inline void WriteWav(const std::filesystem::path& file, double seconds, int channels = 1, int bits = 16,
                     int rate = 22050) {
    // Rounded to whole frames, so the real length can differ slightly from `seconds`.
    const auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
    const uint32_t bytesPerSample = static_cast<uint32_t>(bits / 8);
    // For 0.5 s of 16-bit mono at 22050: 11025 frames x 1 x 2 = 22050 bytes.
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * bytesPerSample;
    std::string out;
    // WAV numbers are little-endian. Shifting out the lowest byte first gives that order on any
    // host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint32_t v) {
        for (int i = 0; i < 2; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header, then the samples.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    // The format chunk's body is the six fields up to the bits per sample: 2 + 2 + 4 + 4 + 2 + 2
    // bytes. The first of them, 1, marks plain PCM.
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 and 2 for the default format.
    u32(static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * bytesPerSample);
    u16(static_cast<uint32_t>(channels) * bytesPerSample);
    u16(static_cast<uint32_t>(bits));
    out += "data";
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        // The product is already a double when it is divided by `rate`, so no fraction is lost.
        // The factor 0.2 is the peak level that tests may check after loading.
        double v = 0.2 * std::sin(2 * std::numbers::pi * 440.0 * i / rate);
        for (int c = 0; c < channels; ++c) {
            // 8-bit WAV samples are unsigned around 128, here 103 to 153; 16-bit ones are signed
            // around 0.
            if (bits == 8)
                out.push_back(static_cast<char>(static_cast<uint8_t>(128 + std::lround(v * 127))));
            else
                u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
        }
    }
    // Opening a stream does not create folders. The temporary stream closes at the end of its
    // statement, so the file is complete on return.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << out;
}

/// An audio source entry of a scene file (does not play on load unless asked).
inline nlohmann::json SoundObject(const std::string& name, const std::string& clip,
                                  nlohmann::json extra = {}) {
    nlohmann::json source = {{"type", "AudioSource"}, {"clip", clip}, {"playOnAwake", false}};
    // Left out, `extra` is a JSON null and is skipped. Otherwise its fields are added or replace
    // the defaults above.
    if (extra.is_object())
        for (auto& [k, v] : extra.items())
            source[k] = v;
    return {{"name", name}, {"components", nlohmann::json::array({source})}};
}

// One traced sound: its time in seconds of the run and the name written with it.
struct SoundLine {
    double t;
    std::string name;
};

class AudioTestRun {
public:
    /// Clips: "sounds/half.wav" 0.5 s, "sounds/one.wav" 1 s, "sounds/long.wav" 3 s. Frames of
    /// 0.05 s of game time.
    explicit AudioTestRun(std::vector<nlohmann::json> scenes, bool withAudioModule = true) {
        WriteWav(Content() / "sounds" / "half.wav", 0.5);
        WriteWav(Content() / "sounds" / "one.wav", 1.0);
        WriteWav(Content() / "sounds" / "long.wav", 3.0);
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = 0; i < scenes.size(); ++i) {
            std::string file = "Scene" + std::to_string(i) + ".json";
            // Scenes are numbered in the order given, and the index lists them in that order by
            // bare file name, without the folder.
            WriteText("scenes/" + file, scenes[i].dump(2));
            list.push_back(file);
        }
        WriteText("scenes/index.json", nlohmann::json{{"scenes", list}}.dump());
        AppConfig config;
        config.contentDir = Content();
        config.dataDir = m_folder.Path() / "data";
        // The same step that Frames passes, so the configured and the actual frame time agree.
        config.frameTime = c_frame;
        config.traceFile = m_folder.Path() / "trace.jsonl";
        m_app = std::make_unique<App>(config);
        // Without the module the App runs with no audio module at all, which a test can ask for on
        // purpose.
        if (withAudioModule) m_app->AddModule(std::make_unique<AudioModule>(AudioBackend::Virtual));
    }

    explicit AudioTestRun(nlohmann::json scene, bool withAudioModule = true)
        : AudioTestRun(std::vector<nlohmann::json>{std::move(scene)}, withAudioModule) {}

    // Tests count in these steps: 0.5 s is 10 frames.
    static constexpr double c_frame = 0.05;

    void WriteText(const std::string& relative, const std::string& text) {
        auto file = Content() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::filesystem::path Content() const { return m_folder.Path() / "content"; }
    App& app() { return *m_app; }
    World& world() { return m_app->world(); }

    bool Start() { return m_app->Start(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_app->Frame(c_frame);
    }
    void RunFor(double seconds) { m_app->RunFor(seconds); }

    /// The "sound" lines written so far.
    std::vector<SoundLine> Sounds() const {
        // Reads the whole file again on each call, so the list covers the run from its beginning.
        // A trace that cannot be opened gives an empty list.
        std::vector<SoundLine> out;
        std::ifstream in(m_folder.Path() / "trace.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            // Lines of other kinds are skipped, but each line must be valid JSON, or parse throws.
            auto j = nlohmann::json::parse(line);
            if (j["kind"] == "sound") out.push_back({j["t"].get<double>(), j["name"].get<std::string>()});
        }
        return out;
    }
    int CountSounds(const std::string& name) const {
        int n = 0;
        for (const SoundLine& s : Sounds())
            n += s.name == name ? 1 : 0;
        return n;
    }

private:
    // Declared before m_app and so destroyed after it: the folder outlasts the App that uses its
    // files.
    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
};

}  // namespace vx::test_support
