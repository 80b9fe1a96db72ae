/*
 * Gives each accepted request a worker thread that runs the program, parses its output and queues
 * the result in m_completed under m_mutex. Pump, on the caller's thread, joins ended workers,
 * takes the queue and runs the callbacks. The workers touch neither m_callbacks nor m_jobs, so
 * those two need no lock. Cancelling drops the callback at once, while the worker ends in its own
 * time and its result is discarded.
 */
#include "platform/YtDlpStreamResolver.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/JsonParse.h"

namespace vx {

namespace {

// A field of another type, such as null, reads like a missing one; get on it would throw.
std::string TextField(const nlohmann::json& format, const char* name) {
    auto it = format.find(name);
    return it != format.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double NumberField(const nlohmann::json& format, const char* name) {
    auto it = format.find(name);
    return it != format.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A width or height in pixels. Missing, negative, fractional nonsense past any real video's size
// or a number too large for an int reads as 0, "unknown", which the stream choice already handles.
int PixelField(const nlohmann::json& format, const char* name) {
    const double value = NumberField(format, name);
    // The range is checked before the cast, because converting a double that does not fit an int
    // is undefined. 1080.5 gives 1080, 70000 gives 0.
    return value >= 0.0 && value <= 65536.0 ? static_cast<int>(value) : 0;
}

}  // namespace

YtDlpStreamResolver::YtDlpStreamResolver(Options options) : m_options(std::move(options)) {
}

YtDlpStreamResolver::~YtDlpStreamResolver() {
    // All jobs are told to stop before the first join, so they wind down together instead of one
    // after another. The joins are required: the workers use this object's mutex and queue.
    for (auto& [id, job] : m_jobs)
        job->cancel = true;
    for (auto& [id, job] : m_jobs)
        if (job->thread.joinable()) job->thread.join();
}

StreamListResult YtDlpStreamResolver::ParseOutput(const std::string& json) {
    StreamListResult result;
    // Through the one parse helper: its depth limit keeps a hostile resolver's output (a page
    // nested a hundred thousand levels) from overflowing the stack, and 1e400 is an error.
    std::string why;
    std::optional<nlohmann::json> parsed = ParseJson(json, &why);
    if (!parsed || !parsed->is_object()) {
        // The reason is added only when parsing failed; valid JSON that is not an object, such as
        // "[1]", has none.
        result.error = "the resolver's output is not a JSON document" + (parsed ? std::string() : ": " + why);
        return result;
    }
    const nlohmann::json& doc = *parsed;
    auto formats = doc.find("formats");
    if (formats == doc.end() || !formats->is_array()) {
        result.error = "the resolver's output lists no formats";
        return result;
    }
    for (const nlohmann::json& f : *formats) {
        if (!f.is_object()) continue;
        VideoStreamInfo s;
        s.url = TextField(f, "url");
        s.ext = TextField(f, "ext");
        s.vcodec = TextField(f, "vcodec");
        s.acodec = TextField(f, "acodec");
        s.width = PixelField(f, "width");
        s.height = PixelField(f, "height");
        s.tbr = NumberField(f, "tbr");
        result.streams.push_back(std::move(s));
    }
    // An empty formats array still counts as success, with no streams to choose from.
    result.ok = true;
    return result;
}

StreamRequestId YtDlpStreamResolver::GetStreams(const std::string& videoId, Callback onDone) {
    const StreamRequestId id = m_nextId++;
    m_callbacks.emplace(id, std::move(onDone));
    auto job = std::make_unique<Job>();
    Job* raw = job.get();
    // A refusal goes through the same queue as a real result, so the callback still runs in a
    // later Pump and not inside this call.
    if (!IsVideoId(videoId)) {
        StreamListResult refused;
        refused.error = "refused: '" + videoId + "' is not a video identifier";
        std::lock_guard lock(m_mutex);
        m_completed.emplace_back(id, std::move(refused));
        return id;
    }
    std::vector<std::string> argv = {m_options.executable,
                                     "--dump-single-json",
                                     "--no-playlist",
                                     "--skip-download",
                                     "--no-warnings",
                                     "--",
                                     m_options.watchPrefix + videoId};
    // The worker has its own argv and limits. raw stays valid when job moves into m_jobs, since
    // the Job itself stays put on the heap, and it is erased only after its thread is joined.
    job->thread = std::thread([this, id, raw, argv = std::move(argv), limits = m_options.limits] {
        ChildResult run = RunChild(argv, limits, &raw->cancel);
        StreamListResult result;
        if (!run.error.empty())
            result.error = run.error;
        else if (run.exitCode != 0)
            result.error = argv[0] + " failed with exit code " + std::to_string(run.exitCode);
        else
            result = ParseOutput(run.output);
        {
            std::lock_guard lock(m_mutex);
            m_completed.emplace_back(id, std::move(result));
        }
        // Set last, so a job seen as finished has already queued its result and the join in Pump
        // has almost nothing to wait for.
        raw->finished = true;
    });
    m_jobs.emplace(id, std::move(job));
    return id;
}

void YtDlpStreamResolver::Cancel(StreamRequestId id) {
    m_callbacks.erase(id);
    // The job stays in m_jobs for Pump to join; joining here could block the caller until the
    // program ends.
    if (auto it = m_jobs.find(id); it != m_jobs.end()) it->second->cancel = true;
}

void YtDlpStreamResolver::Pump() {
    // Threads that have ended are joined here, so they never pile up.
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->second->finished) {
            it->second->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::pair<StreamRequestId, StreamListResult>> done;
    {
        std::lock_guard lock(m_mutex);
        // Swapping keeps the lock short and lets callbacks run without it. A callback may call
        // GetStreams, which locks the same mutex when it refuses an identifier.
        done.swap(m_completed);
    }
    for (auto& [id, result] : done) {
        auto it = m_callbacks.find(id);
        // The lookup is made per result, so a request cancelled by an earlier callback of this
        // same pass is skipped too.
        if (it == m_callbacks.end()) continue;
        // Moved out and erased before the call, because the callback may start or cancel requests
        // and so change m_callbacks.
        Callback callback = std::move(it->second);
        m_callbacks.erase(it);
        if (callback) callback(std::move(result));
    }
}

}  // namespace vx
