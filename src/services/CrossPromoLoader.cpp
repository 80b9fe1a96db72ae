/*
 * Runs a coroutine that goes through a shared list of promotion videos and fetches those not yet
 * on disk. A static entry point creates a persistent object, which after a short delay takes its
 * resolver client and starts the walk. For a video-site entry the walk and the resolver's callback
 * meet in `m_link`: the walk empties it, the callback fills it with a link or "error", and the
 * walk polls it frame by frame.
 */
#include "services/CrossPromoLoader.h"

#include <system_error>

#include "core/LiveOperations.h"
#include "engine/Engine.h"
#include "platform/Services.h"
#include "platform/StreamResolver.h"
#include "services/CrossPromo.h"
#include "services/PromoVideoCache.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<CrossPromoLoader>("CrossPromoLoader").Done();

constexpr float c_startDelaySeconds = 2.0f;

bool FileExists(const std::string& file) {
    std::error_code ec;
    // The error_code overload makes a failed lookup read as "no such file" instead of throwing
    // into the coroutine.
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

}  // namespace

ProcessStatic<bool> CrossPromoLoader::m_isStarted{false};

void CrossPromoLoader::InitLoadAndSaveAllVideo(std::shared_ptr<VideoList> videoOnServer) {
    if (*m_isStarted) return;
    // Set before the object is created, so a later call returns at once, even during the delay or
    // after the walk has ended.
    m_isStarted = true;
    GameObject* object = CurrentWorld().CreateObject("CrossPromoLoader");
    object->DontDestroyOnLoad();
    Ref<CrossPromoLoader> loader(object->AddComponent<CrossPromoLoader>());
    LiveOperations::RunWithDelay(
        [loader, videoOnServer] {
            // The object may be destroyed during the delay; the Ref then tests false and nothing
            // starts.
            if (loader) loader->LoadAndSaveAllVideo(videoOnServer);
        },
        c_startDelaySeconds);
}

void CrossPromoLoader::LoadAndSaveAllVideo(std::shared_ptr<VideoList> videoOnServer) {
    youtubeClient = Services::Get<StreamResolver>();
    StartRoutine(PlayVideoDownloaded(std::move(videoOnServer)));
}

void CrossPromoLoader::PlayYouTube(const std::string& videoLink, const std::string& videoID) {
    // The walk makes this same check just before calling, with no wait in between. That matters
    // because returning here leaves `m_link` empty, and the walk would go on waiting for it.
    if (FileExists(CrossPromo::GetNameFromYoutube(videoID))) return;
    std::string videoId;
    try {
        videoId = CrossPromo::GetVideoId(videoLink);
        if (!youtubeClient) throw std::runtime_error("no video-site resolver in this build");
    } catch (const std::exception& e) {
        Debug::LogError(ExceptionLogText(e));
        m_link = "error";
        return;
    }
    Ref<CrossPromoLoader> self(this);
    // The answer may come after this call has returned, so the lambda holds its own copy of the
    // identifier and a Ref that shows whether the component still exists.
    youtubeClient->GetStreams(videoId, [self, videoId](StreamListResult result) {
        if (!self) return;
        try {
            if (!result.ok) throw std::runtime_error(result.error);
            auto stream = StreamResolver::ChooseBestMuxedMp4(result.streams);
            if (!stream) throw std::logic_error("No supported streams in youtube video '" + videoId + "'");
            self->m_link = stream->url;
        } catch (const std::exception& e) {
            Debug::LogError(ExceptionLogText(e));
            self->m_link = "error";
        }
    });
}

Routine CrossPromoLoader::PlayVideoDownloaded(std::shared_ptr<VideoList> videoOnServer) {
    for (size_t index = 0;;) {
        if (!videoOnServer || index >= videoOnServer->size()) {
            Destroy(&gameObject());
            co_return;
        }
        // Copied, because the list is shared and may change while the coroutine is suspended. The
        // index moves on here, so each `continue` below leads to the next entry.
        const CrossVideoData entry = (*videoOnServer)[index++];
        std::string link = entry.wwwVideoLink;
        const bool isYoutube = entry.wwwUseYouTube == "true";
        m_link = "";
        if (std::string refusal = CrossPromo::CacheNameRefusal(link, isYoutube); !refusal.empty()) {
            Debug::LogWarning(refusal);
            continue;
        }
        const std::string file =
            isYoutube ? CrossPromo::GetNameFromYoutube(link) : CrossPromo::GetNameFromUrl(link);
        if (FileExists(file)) continue;
        std::string download = link;
        if (isYoutube) {
            PlayYouTube(*CrossPromo::m_youtubeUrl + link, link);
            // A failure inside PlayYouTube sets "error" before it returns, in which case this loop
            // ends without waiting a frame.
            while (m_link.empty())
                co_await NextFrame{};
            if (m_link == "error") continue;
            download = m_link;
        }
        auto outcome = std::make_shared<PromoVideoCache::Outcome>();
        co_await PromoVideoCache::Fetch(download, file, outcome);
        if (!outcome->ok) Debug::Log(outcome->error);
    }
}

}  // namespace vx
