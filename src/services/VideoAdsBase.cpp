/*
 * Writes the advert trace lines and holds finished results until DeliverResults() hands them out.
 */
#include "services/VideoAdsBase.h"

#include "engine/Trace.h"

namespace vx {

void VideoAdsBase::TraceAd(std::string_view placement, std::string_view result) {
    Trace::Emit("ad", OrderedJson{{"placement", placement}, {"result", result}});
}

void VideoAdsBase::QueueResult(std::string placement, VideoAdShowOptions options, VideoAdResult result) {
    m_results.push_back({std::move(placement), std::move(options), result});
}

void VideoAdsBase::DeliverResults() {
    std::deque<Result> due;
    // Swapping first lets a callback queue another result while the loop runs: it lands in the
    // emptied member, not in the deque being walked.
    due.swap(m_results);
    for (Result& r : due) {
        TraceAd(r.placement, VideoAdResultName(r.result));
        if (r.options.resultCallback) r.options.resultCallback(r.result);
    }
}

}  // namespace vx
