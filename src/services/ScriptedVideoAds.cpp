/*
 * Plays back advert outcomes from a queue instead of showing a video. The script's "ad" lines fill
 * the queue, IsReady() and Show() take from its front, and Update() ends a showing once its delay
 * has passed and delivers the result. Only one showing runs at a time.
 */
#include "services/ScriptedVideoAds.h"

#include <memory>

#include "engine/App.h"
#include "engine/HeadlessScript.h"
#include "engine/Time.h"

namespace vx {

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
    // A not_ready is used up only when the answer would otherwise be yes. With not_ready and
    // finished queued, the first call says no, the second says yes, and Show() then takes
    // finished.
    if (ready && !m_queue.empty() && m_queue.front() == Outcome::NotReady) {
        m_queue.pop_front();
        ready = false;
    }
    if (!ready) TraceAd(placement, "not_ready");
    return ready;
}

void ScriptedVideoAds::Show(std::string_view placement, VideoAdShowOptions options) {
    TraceAd(placement, "shown");
    // A refused showing leaves the queue untouched, so its outcome stays for the next one that
    // starts.
    if (!m_initialized || !Knows(placement) || m_showing) {
        // The service answers a showing it cannot start with a failure, never from inside Show.
        QueueResult(std::string(placement), std::move(options), VideoAdResult::Failed);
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
    DeliverResults();  // showings refused since the last frame
    // The small tolerance lets a clock that falls short of endsAt by a rounding error still end
    // the showing.
    if (!m_showing || now + 1e-9 < m_showing->endsAt) return;
    Showing done = std::move(*m_showing);
    // Cleared before results are delivered, so a callback that calls Show() again is not refused
    // because of the showing that just ended.
    m_showing.reset();
    switch (done.outcome) {
        case Outcome::Finished:
            QueueResult(std::move(done.placement), std::move(done.options), VideoAdResult::Finished);
            break;
        case Outcome::Skipped:
            QueueResult(std::move(done.placement), std::move(done.options), VideoAdResult::Skipped);
            break;
        case Outcome::Failed:
        case Outcome::NotReady:
            QueueResult(std::move(done.placement), std::move(done.options), VideoAdResult::Failed);
            break;
        // The showing is over but no result is queued, so its callback is dropped with `done`.
        case Outcome::Never:
            break;
    }
    DeliverResults();
}

ScriptedVideoAds* InstallScriptedAds(App& app) {
    ScriptedVideoAds* raw = AddVideoAdsModule<ScriptedVideoAds>(app);
    app.script().RegisterCommand("ad", [raw](const nlohmann::json& line) -> std::string {
        auto result = line.find("result");
        std::optional<ScriptedVideoAds::Outcome> outcome;
        // The type is checked first because get<std::string>() throws on other JSON types; a
        // number here gives the error text and queues nothing.
        if (result != line.end() && result->is_string())
            outcome = ScriptedVideoAds::ParseOutcome(result->get<std::string>());
        if (!outcome) return "\"result\" must be one of finished, skipped, failed, not_ready, never";
        raw->Queue(*outcome);
        return {};
    });
    return raw;
}

}  // namespace vx
