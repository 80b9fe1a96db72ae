#include "services/ScriptedVideoAds.h"

#include <memory>

#include "engine/App.h"
#include "engine/EngineModule.h"
#include "engine/HeadlessScript.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "platform/Services.h"

namespace vx {

namespace {

void TraceAd(std::string_view placement, std::string_view result) {
    Trace::Emit("ad", OrderedJson{{"placement", placement}, {"result", result}});
}

void Deliver(const std::string& placement, VideoAdShowOptions& options, VideoAdResult result) {
    TraceAd(placement, VideoAdResultName(result));
    if (options.resultCallback) options.resultCallback(result);
}

class ScriptedAdsModule final : public EngineModule {
public:
    ScriptedAdsModule() { Services::SetBorrowed<VideoAds>(&m_ads); }
    ~ScriptedAdsModule() override {
        if (Services::Get<VideoAds>() == &m_ads) Services::Remove<VideoAds>();
    }
    void OnFrameBegin() override { m_ads.Update(Time::realtimeSinceStartup()); }
    ScriptedVideoAds& ads() { return m_ads; }

private:
    ScriptedVideoAds m_ads;
};

}  // namespace

std::optional<ScriptedVideoAds::Outcome> ScriptedVideoAds::ParseOutcome(std::string_view text) {
    if (text == "finished") return Outcome::Finished;
    if (text == "skipped") return Outcome::Skipped;
    if (text == "failed") return Outcome::Failed;
    if (text == "not_ready") return Outcome::NotReady;
    if (text == "never") return Outcome::Never;
    return std::nullopt;
}

void ScriptedVideoAds::Initialize(const std::string& gameId, bool) {
    m_initialized = true;
    m_gameId = gameId;
}

bool ScriptedVideoAds::IsReady(std::string_view placement) {
    bool ready = m_initialized && Knows(placement) && !m_showing;
    if (ready && !m_queue.empty() && m_queue.front() == Outcome::NotReady) {
        m_queue.pop_front();
        ready = false;
    }
    if (!ready) TraceAd(placement, "not_ready");
    return ready;
}

void ScriptedVideoAds::Show(std::string_view placement, VideoAdShowOptions options) {
    TraceAd(placement, "shown");
    if (!m_initialized || !Knows(placement) || m_showing) {
        // The service answers a showing it cannot start with a failure, never from inside Show.
        m_refused.emplace_back(std::string(placement), std::move(options));
        return;
    }
    // A not_ready outcome met here (a caller that shows without asking first) fails the showing.
    Outcome outcome = Outcome::Finished;
    if (!m_queue.empty()) {
        outcome = m_queue.front();
        m_queue.pop_front();
    }
    m_showing = Showing{std::string(placement), outcome, Time::realtimeSinceStartup() + c_resultDelaySeconds,
                        std::move(options)};
}

void ScriptedVideoAds::Update(double now) {
    while (!m_refused.empty()) {
        auto [placement, options] = std::move(m_refused.front());
        m_refused.pop_front();
        Deliver(placement, options, VideoAdResult::Failed);
    }
    if (!m_showing || now + 1e-9 < m_showing->endsAt) return;
    Showing done = std::move(*m_showing);
    m_showing.reset();
    switch (done.outcome) {
        case Outcome::Finished:
            Deliver(done.placement, done.options, VideoAdResult::Finished);
            break;
        case Outcome::Skipped:
            Deliver(done.placement, done.options, VideoAdResult::Skipped);
            break;
        case Outcome::Failed:
        case Outcome::NotReady:
            Deliver(done.placement, done.options, VideoAdResult::Failed);
            break;
        case Outcome::Never:
            break;
    }
}

ScriptedVideoAds* InstallScriptedAds(App& app) {
    ScriptedVideoAds& ads = app.AddModule(std::make_unique<ScriptedAdsModule>())->ads();
    ScriptedVideoAds* raw = &ads;
    app.script().RegisterCommand("ad", [raw](const nlohmann::json& line) -> std::string {
        auto result = line.find("result");
        std::optional<ScriptedVideoAds::Outcome> outcome;
        if (result != line.end() && result->is_string())
            outcome = ScriptedVideoAds::ParseOutcome(result->get<std::string>());
        if (!outcome) return "\"result\" must be one of finished, skipped, failed, not_ready, never";
        raw->Queue(*outcome);
        return {};
    });
    app.AddBusyCheck([raw] { return raw->IsShowing(); });
    return raw;
}

}  // namespace vx
