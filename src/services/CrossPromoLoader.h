#pragma once
// CrossPromoLoader: fills the promotion video cache in the background, once per process. The
// first promotion window to start creates it on an object of its own ("CrossPromoLoader", kept
// across scene loads); 2 seconds later it walks the window's entry list (the same list object,
// read afresh at every step), downloads one by one each video whose cache file is missing
// (resolving video-site identifiers first), and destroys its object at the end of the walk. A
// failed entry is not retried in this run; the next run finds its file still missing. Cache names
// that PromoVideoCache refuses are logged and skipped. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ProcessStatic.h"
#include "services/CrossVideoData.h"

namespace vx {

class StreamResolver;

class CrossPromoLoader : public Component {
public:
    using VideoList = std::vector<CrossVideoData>;

    /// Starts the loader once per process.
    static void InitLoadAndSaveAllVideo(std::shared_ptr<VideoList> videoOnServer);
    /// Creates the resolver client and starts the walk.
    void LoadAndSaveAllVideo(std::shared_ptr<VideoList> videoOnServer);
    /// The walk over the list.
    Routine PlayVideoDownloaded(std::shared_ptr<VideoList> videoOnServer);
    /// Resolves a video-site identifier into `m_link`; returns without waiting.
    void PlayYouTube(const std::string& videoLink, const std::string& videoID);

    StreamResolver* youtubeClient = nullptr;
    /// "" while a resolution is pending, "error" after a failure, else the stream's link.
    std::string m_link;
    static ProcessStatic<bool> m_isStarted;
};

}  // namespace vx
