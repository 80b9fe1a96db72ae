#pragma once
// A one-scene run for effect tests: frames of 1/64 s (exact in binary, so durations of whole
// frames end on their frame), an object with a processor, and an effect that records its steps.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fx/Fx.h"
#include "engine/TestGame.h"

namespace vx::test_support {

constexpr double c_fxFrame = 1.0 / 64.0;

/// One step of a recording effect: which effect, in which frame, with which coefficient.
struct FxStep {
    std::string name;
    long long frame;
    float coeff;
    bool ended;
};

/// An effect that records its start and steps in a shared log.
class RecordingFx final : public Effect {
public:
    RecordingFx(std::string name, float fxTime, bool _next, std::vector<FxStep>& log)
        : Effect(fxTime, _next), m_name(std::move(name)), m_log(log) {}
    void onStart() override { ++starts; }
    void Update() override { m_log.push_back({m_name, Time::frameCount(), GetCoeff(), IsEnd()}); }
    int starts = 0;

private:
    std::string m_name;
    std::vector<FxStep>& m_log;
};

class EffectRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_game = std::make_unique<TestGame>();
        m_game->Start();
        m_object = m_game->world().CreateObject("Animated");
        m_proc = EffectProc::GetProc(m_object);
    }
    void Frames(int count) { m_game->Frames(count, c_fxFrame); }
    std::shared_ptr<RecordingFx> Recording(std::string name, float fxTime, bool next) {
        return std::static_pointer_cast<RecordingFx>(
            m_proc->AddEffect(std::make_shared<RecordingFx>(std::move(name), fxTime, next, m_log)));
    }
    /// The frames in which `name` was stepped.
    std::vector<long long> FramesOf(const std::string& name) const {
        std::vector<long long> out;
        for (const auto& s : m_log)
            if (s.name == name) out.push_back(s.frame);
        return out;
    }

    std::unique_ptr<TestGame> m_game;
    GameObject* m_object = nullptr;
    EffectProc* m_proc = nullptr;
    std::vector<FxStep> m_log;
};

/// Frames first … last inclusive.
inline std::vector<long long> FrameRange(long long first, long long last) {
    std::vector<long long> out;
    for (long long f = first; f <= last; ++f)
        out.push_back(f);
    return out;
}

}  // namespace vx::test_support
