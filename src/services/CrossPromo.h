#pragma once
// CrossPromo: the cross-promotion window. When its scene starts it reads up to ten promotion
// entries from the remote configuration ("ad_cross_promo_0" to "ad_cross_promo_9", each
// "name;android id;ios id;video-site flag;video"), picks one at random, gets its video (from the
// cache, by download, or through the video site) and pops up a window that plays it silently in a
// loop, with the game's name and a button that opens the game's store page. The whole feature is
// switched by the remote key "ad_cross_promo_enable_android". Every step is an analytics event
// with the entry's "game_name", "platform", "game_id" and "video". It also starts the background
// loader that fills the cache (CrossPromoLoader).
//
// The store link prefix and the video site's watch-page prefix are app settings
// ("/cross_promo/store_link", "/cross_promo/watch_link"). Cache names come from remote data: a
// name that PromoVideoCache refuses is logged and its video skipped. The open button only hands
// https links to the system; every link handed over is a trace line of kind "link".
//
// Main thread only; downloads and resolutions run in the background and resume here.

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"
#include "engine/render/Texture.h"
#include "services/CrossVideoData.h"

namespace vx {

class GameObject;
class RawImage;
class StreamResolver;
class Text;
class VideoPlayer;

/// An argument that an operation cannot take, with the argument's name.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(const std::string& message, std::string paramName)
        : std::invalid_argument(message), m_paramName(std::move(paramName)) {}
    const std::string& paramName() const { return m_paramName; }

private:
    std::string m_paramName;
};

/// The text of an exception entry in the debug log ("ArgumentException: Invalid youtube url
/// (Parameter 'videoUrl')").
std::string ExceptionLogText(const std::exception& e);

class CrossPromo : public Component {
public:
    using VideoList = std::vector<CrossVideoData>;

    CrossPromo();

    void Awake() override;
    void Start() override;

    /// Rebuilds `m_videoOnServer` from the remote configuration.
    void CheckAllData();
    /// The entry under the remote key `remoteID`, or nothing when its text is not a valid entry
    /// (an overlong one is logged, once). Each text is parsed once: a later read of the same text gives the
    /// same answer without parsing it again.
    std::optional<CrossVideoData> ParseRemote(const std::string& remoteID) const;
    /// An entry text: five fields split at ";" (name, Android id, iOS id, video-site flag, video),
    /// the Android id not empty, at most `c_maxEntryBytes` in all. Nothing, with the reason in
    /// `refusal` (empty for an empty text), when it is not such an entry.
    static std::optional<CrossVideoData> ParseEntry(std::string_view text, std::string* refusal = nullptr);
    /// The longest entry text taken: five short fields and a link fit well within it.
    static constexpr size_t c_maxEntryBytes = 4096;
    /// Entry texts parsed in this run (a diagnostic: the retries must not parse again).
    static size_t EntryTextsParsed();
    /// Starts the promotion if the switch is on.
    void StartCrossPromo();
    /// Picks an entry and starts getting its video.
    void PlayVideo();
    /// The video-site path for an identifier; returns without waiting.
    void PlayYouTube(const std::string& videoID);
    /// Downloads the video if it is not cached, then shows the window.
    Routine PlayVideoDownloaded(std::string videoUrl, bool isYoutube, std::string videoID);
    /// Shows the window with the video file once its size is known.
    Routine ShowCrossPromoWnd(std::string file);
    /// Animates the object's uniform scale.
    Routine Scale(Ref<GameObject> obj, float startScale, float finishScale, float time, float delay);
    /// Sends a window event with the four parameters of `m_video`.
    void SendEvent(std::string_view eventName);
    /// The open button: reports, opens the store page, hides the window.
    void OnClickOpenGame();
    /// The window's close control: hides the window (nothing is reported; the video stops).
    void OnClickClose();

    /// The cache file of a direct link: the data folder, "/", the last segment of the link's path
    /// (query and fragment left out); "" when
    /// that name is refused (PromoVideoCache::Refusal).
    static std::string GetNameFromUrl(std::string_view url);
    /// The cache file of a video-site identifier: the data folder, "/", the identifier, ".mp4";
    /// "" when the identifier is refused.
    static std::string GetNameFromYoutube(std::string_view ID);
    /// The identifier in a video-site link; throws ArgumentError("Invalid youtube url",
    /// "videoUrl") when the link parser rejects it.
    static std::string GetVideoId(std::string_view videoUrl);
    /// Why the entry's cache name is refused ("" when it is fine), for the log.
    static std::string CacheNameRefusal(const std::string& link, bool isYoutube);
    /// The video site's watch-page prefix, ending in "v=" (from the app settings).
    static ProcessStatic<std::string> m_youtubeUrl;

    // Configured per scene.
    Ref<GameObject> m_crosspromoWnd;
    Ref<Text> m_gameName;
    Ref<GameObject> m_videoTexture;
    bool m_showDebug = false;

    std::shared_ptr<RenderTexture> m_renderTexture;
    Ref<VideoPlayer> m_videoPlayer;
    Ref<RawImage> m_rawImage;
    std::shared_ptr<VideoList> m_videoOnServer = std::make_shared<VideoList>();
    CrossVideoData m_video;
    std::string m_crossName = "ad_cross_promo_";
    std::string m_crossAdsEnableIos = "ad_cross_promo_enable_ios";
    std::string m_crossAdsEnableAndroid = "ad_cross_promo_enable_android";
    std::string m_crossAdsEnable;
    std::string m_buttonLink;
    std::string m_platform;
    std::string m_androidStoreLink = "https://play.google.com/store/apps/details?id=";
    std::string m_iosStoreLink = "https://apps.apple.com/app/id";
    StreamResolver* youtubeClient = nullptr;

private:
    void LogDebug(const std::string& text) const;
};

}  // namespace vx
