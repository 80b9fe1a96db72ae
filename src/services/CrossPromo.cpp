/*
 * Turns remote configuration texts into one randomly chosen promotion and carries it through to a
 * playing window. Awake prepares the texture and the switch key that Start needs; Start then fills
 * the shared entry list and schedules the first attempt. Each attempt rebuilds the list and, while
 * it is empty, schedules another. A chosen entry is copied to m_video, which the later events
 * describe, and its video comes from a cached file, a direct download or a stream resolved first.
 * These paths all end in ShowCrossPromoWnd, which waits for the picture size before revealing the
 * window.
 */
#include "services/CrossPromo.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Trace.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "platform/AppSettings.h"
#include "platform/LinkOpener.h"
#include "platform/RemoteConfig.h"
#include "platform/Services.h"
#include "platform/StreamResolver.h"
#include "services/Analytics.h"
#include "services/CrossPromoLoader.h"
#include "services/PromoVideoCache.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<CrossPromo>("CrossPromo")
                              .Field("m_crosspromoWnd", &CrossPromo::m_crosspromoWnd)
                              .Field("m_gameName", &CrossPromo::m_gameName)
                              .Field("m_videoTexture", &CrossPromo::m_videoTexture)
                              .Field("m_showDebug", &CrossPromo::m_showDebug)
                              .Field("m_crossName", &CrossPromo::m_crossName)
                              .Handler("OnClickOpenGame", &CrossPromo::OnClickOpenGame)
                              .Handler("OnClickClose", &CrossPromo::OnClickClose)
                              .Done();

constexpr int c_textureSize = 256;
constexpr int c_entryKeys = 10;

// The error_code overload makes a failed lookup count as "not there" instead of throwing. An empty
// path, which the name functions return for a refused name, is never a file.
bool FileExists(const std::string& file) {
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

/// A name from remote data as it may be logged: control characters shown as "?".
std::string Printable(std::string_view text) {
    std::string out(text.substr(0, 240));
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, compare
    // below 0x20 and be replaced too.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// What each remote entry key held when it was last parsed, and what came of it: the entries are
// read at every retry of the window (ten times a second while none is valid), and a document
// changes only with a fetch, so each text is parsed once.
struct ParsedEntry {
    std::string text;
    std::optional<CrossVideoData> entry;
};
// Keyed by remote key, not by text, so a changed text replaces the old answer and the map holds
// one item per key.
ProcessStatic<std::map<std::string, ParsedEntry, std::less<>>> s_parsedEntries;
ProcessStatic<size_t> s_textsParsed{size_t{0}};

}  // namespace

std::string ExceptionLogText(const std::exception& e) {
    // ArgumentError must be tested first: it derives from std::invalid_argument and so from
    // std::logic_error, and the next test would catch it and lose the parameter name.
    if (auto* arg = dynamic_cast<const ArgumentError*>(&e))
        return std::string("ArgumentException: ") + arg->what() + " (Parameter '" + arg->paramName() + "')";
    if (dynamic_cast<const std::logic_error*>(&e)) return std::string("NotSupportedException: ") + e.what();
    return std::string("Exception: ") + e.what();
}

ProcessStatic<std::string> CrossPromo::m_youtubeUrl{std::string("https://www.youtube.com/watch?v=")};

// The current values serve as fallbacks, so a setting that is absent leaves the default in place.
// m_youtubeUrl is static: constructing one component sets the prefix for all of them.
CrossPromo::CrossPromo() {
    if (const AppSettings* settings = Services::Get<AppSettings>()) {
        m_androidStoreLink = settings->GetString("/cross_promo/store_link", m_androidStoreLink);
        m_iosStoreLink = settings->GetString("/cross_promo/ios_store_link", m_iosStoreLink);
        m_youtubeUrl = settings->GetString("/cross_promo/watch_link", *m_youtubeUrl);
    }
}

void CrossPromo::LogDebug(const std::string& text) const {
    if (m_showDebug) Debug::Log(text);
}

std::string CrossPromo::GetNameFromUrl(std::string_view url) {
    const std::string name = PromoVideoCache::LastSegment(url);
    if (!PromoVideoCache::Refusal(name).empty()) return {};
    return persistentDataPath().string() + "/" + name;
}

std::string CrossPromo::GetNameFromYoutube(std::string_view ID) {
    if (!PromoVideoCache::IdRefusal(ID).empty()) return {};
    return persistentDataPath().string() + "/" + std::string(ID) + ".mp4";
}

std::string CrossPromo::GetVideoId(std::string_view videoUrl) {
    std::optional<std::string> id = StreamResolver::ParseVideoId(videoUrl);
    if (!id) throw ArgumentError("Invalid youtube url", "videoUrl");
    return *id;
}

// For the video site `link` is the bare identifier, checked whole; for a direct link only its last
// path segment is checked, since only that becomes the file name.
std::string CrossPromo::CacheNameRefusal(const std::string& link, bool isYoutube) {
    const std::string why = isYoutube ? PromoVideoCache::IdRefusal(link)
                                      : PromoVideoCache::Refusal(PromoVideoCache::LastSegment(link));
    if (why.empty()) return {};
    return "Promotion video skipped: the cache name of '" + Printable(link) + "' is refused: " + why;
}

void CrossPromo::Awake() {
    // Created here because Start hands the same texture to the video player: the player draws into
    // it and the image shows it.
    m_renderTexture = std::make_shared<RenderTexture>(c_textureSize, c_textureSize);
    if (m_videoTexture) {
        m_rawImage = m_videoTexture->GetComponent<RawImage>();
        if (m_rawImage) {
            m_rawImage->SetRenderTexture(m_renderTexture);
            m_rawImage->SetColor(Color{1.0f, 1.0f, 1.0f, 1.0f});
        }
    }
    if (m_crosspromoWnd) m_crosspromoWnd->SetActive(false);
    youtubeClient = Services::Get<StreamResolver>();
    // Must be set before Start, whose CheckAllData looks up the switch under this key.
    m_crossAdsEnable = m_crossAdsEnableAndroid;
    m_platform = "android";
}

void CrossPromo::Start() {
    if (m_videoTexture) {
        m_videoPlayer = m_videoTexture->AddComponent<VideoPlayer>();
        m_videoPlayer->isLooping = true;
        m_videoPlayer->targetTexture = m_renderTexture;
        m_videoPlayer->audioOutputMode = VideoAudioOutputMode::None;
        m_videoPlayer->playOnAwake = true;
    }
    CheckAllData();
    // Zero delay puts the first attempt behind a scheduled call rather than inside Start;
    // PlayVideo reuses the same name for its retries.
    Invoke(
        "StartCrossPromo", [this] { StartCrossPromo(); }, 0.0f);
    CrossPromoLoader::InitLoadAndSaveAllVideo(m_videoOnServer);
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    Debug::Log("REMOTE CONFIG: " + (remote ? remote->GetString("config", "false") : std::string("false")));
}

void CrossPromo::CheckAllData() {
    // Clears and refills the vector in place, so whoever holds the shared pointer, which Start
    // also passes to the loader, sees the new content.
    m_videoOnServer->clear();
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    // With no configuration or no switch value the fallback is off and the list stays empty.
    // StartCrossPromo falls back to on for the same key, so together they keep retrying until the
    // configuration arrives.
    if (remote && remote->GetBool(m_crossAdsEnable, false)) {
        // Invalid entries are left out, so a position in the list is not the key's number: with
        // only keys 2 and 7 valid, the list has positions 0 and 1.
        for (int i = 0; i < c_entryKeys; ++i)
            if (auto entry = ParseRemote(m_crossName + std::to_string(i)))
                m_videoOnServer->push_back(std::move(*entry));
        LogDebug("Loaded " + std::to_string(m_videoOnServer->size()) + " video");
    } else {
        LogDebug("CROSS PROMO DISABLE");
    }
}

std::optional<CrossVideoData> CrossPromo::ParseEntry(std::string_view text, std::string* refusal) {
    auto refuse = [&](std::string why) -> std::optional<CrossVideoData> {
        if (refusal) *refusal = std::move(why);
        return std::nullopt;
    };
    if (text.empty()) return refuse("");
    if (text.size() > c_maxEntryBytes)
        return refuse("it is " + std::to_string(text.size()) + " bytes long, more than " +
                      std::to_string(c_maxEntryBytes));
    std::string_view fields[5];
    size_t count = 0;
    // Splits at every ";" and keeps empty fields. "A;b;;true;x" gives five fields, the third
    // empty, and is accepted. "A;b;;true;x;" reaches a sixth, empty field and is refused; the
    // count is tested before the store, so `fields` is never overrun. A video link containing ";"
    // is refused for the same reason.
    for (size_t start = 0;;) {
        const size_t at = text.find(';', start);
        if (count == 5) return refuse("it has more than 5 fields");
        fields[count++] =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    if (count != 5) return refuse("it has " + std::to_string(count) + " fields, not 5");
    if (fields[1].empty()) return refuse("its Android game id is empty");
    CrossVideoData entry;
    entry.wwwName = fields[0];
    entry.wwwAndriodGameID = fields[1];
    entry.wwwiOSGameID = fields[2];
    entry.wwwUseYouTube = fields[3];
    entry.wwwVideoLink = fields[4];
    return entry;
}

size_t CrossPromo::EntryTextsParsed() {
    return *s_textsParsed;
}

std::optional<CrossVideoData> CrossPromo::ParseRemote(const std::string& remoteID) const {
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    std::string text = remote ? remote->GetString(remoteID, "") : std::string();
    auto known = s_parsedEntries->find(remoteID);
    // A refusal is remembered as well, as an empty optional, so an invalid or missing entry is not
    // parsed again at each retry.
    if (known != s_parsedEntries->end() && known->second.text == text) return known->second.entry;
    std::string refusal;
    std::optional<CrossVideoData> entry = ParseEntry(text, &refusal);
    ++*s_textsParsed;
    // The size is read before the text is moved into the map below. Remembering the result also
    // keeps this warning from repeating while the text stays the same.
    if (!entry && text.size() > c_maxEntryBytes)
        Debug::LogWarning("Promotion entry '" + remoteID + "' is not used: " + refusal);
    (*s_parsedEntries)[remoteID] = ParsedEntry{std::move(text), entry};
    return entry;
}

void CrossPromo::StartCrossPromo() {
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    // An explicit "off" ends the retries, because nothing is scheduled in that branch. A missing
    // value counts as on and lets PlayVideo poll.
    if (remote ? remote->GetBool(m_crossAdsEnable, true) : true) {
        LogDebug("Start PlayVideo");
        PlayVideo();
    } else {
        LogDebug("CROSS PROMO DISABLE");
    }
}

void CrossPromo::PlayVideo() {
    CheckAllData();
    if (m_videoOnServer->empty()) {
        Invoke(
            "StartCrossPromo", [this] { StartCrossPromo(); }, 0.1f);
        LogDebug("No Data");
        return;
    }
    // The result indexes the vector directly, so this relies on an exclusive upper bound: three
    // entries give 0, 1 or 2.
    const int index = Random::Range(0, static_cast<int>(m_videoOnServer->size()));
    // A copy, so that rebuilding the list cannot change what the window's events and button refer
    // to.
    m_video = (*m_videoOnServer)[static_cast<size_t>(index)];
    LogDebug("Loaded " + std::to_string(m_videoOnServer->size()) + " video");
    if (m_video.wwwName.empty()) return;
    if (m_gameName) m_gameName->SetText(m_video.wwwName);
    m_buttonLink = m_androidStoreLink + m_video.wwwAndriodGameID;
    // Only the exact text "true" selects the video site; "True" or "1" is treated as a direct
    // link.
    if (m_video.wwwUseYouTube == "true")
        PlayYouTube(m_video.wwwVideoLink);
    else
        StartRoutine(PlayVideoDownloaded(m_video.wwwVideoLink, false, ""));
}

void CrossPromo::PlayYouTube(const std::string& videoID) {
    if (std::string refusal = CacheNameRefusal(videoID, true); !refusal.empty()) {
        Debug::LogWarning(refusal);
        return;
    }
    const std::string file = GetNameFromYoutube(videoID);
    // A cached file skips both the resolver and the download, so it also works when no resolver is
    // set.
    if (FileExists(file)) {
        StartRoutine(ShowCrossPromoWnd(file));
        return;
    }
    std::string videoId;
    try {
        videoId = GetVideoId(*m_youtubeUrl + videoID);
        if (!youtubeClient) throw std::runtime_error("no video-site resolver in this build");
    } catch (const std::exception& e) {
        Debug::LogError(ExceptionLogText(e));
        return;
    }
    // The answer may come after this component is gone, so the callback holds a Ref and tests it
    // before use instead of capturing `this`.
    Ref<CrossPromo> self(this);
    youtubeClient->GetStreams(videoId, [self, videoId, videoID](StreamListResult result) {
        if (!self) return;  // the scene has ended
        try {
            // Failures are thrown and caught inside the callback, so none escapes into the
            // resolver. The exception type picks the log prefix: runtime_error gives "Exception:
            // ", logic_error "NotSupportedException: ".
            if (!result.ok) throw std::runtime_error(result.error);
            auto stream = StreamResolver::ChooseBestMuxedMp4(result.streams);
            if (!stream) throw std::logic_error("No supported streams in youtube video '" + videoId + "'");
            self->StartRoutine(self->PlayVideoDownloaded(stream->url, true, videoID));
        } catch (const std::exception& e) {
            Debug::LogError(ExceptionLogText(e));
        }
    });
}

// The strings are taken by value because the routine outlives the call: they must still exist
// after the co_await, when m_video may have changed.
Routine CrossPromo::PlayVideoDownloaded(std::string videoUrl, bool isYoutube, std::string videoID) {
    // For the video site `videoUrl` is the resolved stream address, so the file is named after the
    // identifier, the name PlayYouTube looks for next time.
    const std::string& nameSource = isYoutube ? videoID : videoUrl;
    if (std::string refusal = CacheNameRefusal(nameSource, isYoutube); !refusal.empty()) {
        Debug::LogWarning(refusal);
        co_return;
    }
    const std::string file = isYoutube ? GetNameFromYoutube(videoID) : GetNameFromUrl(videoUrl);
    if (FileExists(file)) {
        StartRoutine(ShowCrossPromoWnd(file));
        co_return;
    }
    SendEvent("ADS_PROMO_START_LOAD");
    // Shared with Fetch, which reports through it; it is read only after the wait has ended.
    auto outcome = std::make_shared<PromoVideoCache::Outcome>();
    co_await PromoVideoCache::Fetch(videoUrl, file, outcome);
    if (!outcome->ok) {
        Debug::Log(outcome->error);
        SendEvent("ADS_PROMO_LOAD_ERROR");
        co_return;
    }
    StartRoutine(ShowCrossPromoWnd(file));
    SendEvent("ADS_PROMO_COMPLETE_LOAD");
}

Routine CrossPromo::ShowCrossPromoWnd(std::string file) {
    if (!m_crosspromoWnd) co_return;
    m_crosspromoWnd->SetActive(true);
    // Active but scaled to zero, the window stays invisible while the picture size is still
    // unknown.
    m_crosspromoWnd->transform().SetLocalScale(Vec3(0.0f));
    if (m_videoPlayer) {
        m_videoPlayer->url = file;
        m_videoPlayer->Play();
    }
    auto* window = m_crosspromoWnd->GetComponent<RectTransform>();
    auto* area = m_videoTexture ? m_videoTexture->GetComponent<RectTransform>() : nullptr;
    const float W = window ? window->rect().z : 0.0f;
    const float H = window ? window->rect().w : 0.0f;
    const float T = area ? area->rect().w : 0.0f;
    // The part of the window's height outside the video area, kept unchanged when the window is
    // resized below.
    const float D = H - T;
    // Shown from the next frame on, once the size is known: a headless run has its first frame
    // at once (it waits for the decoder), a window a few frames later.
    do {
        co_await NextFrame{};
        const VideoPlayback* playback = m_videoPlayer ? m_videoPlayer->playback() : nullptr;
        if (playback && playback->failed()) {
            // A cached file that does not play is no cache: the window stays closed, and the
            // next run fetches the video again.
            m_crosspromoWnd->SetActive(false);
            PromoVideoCache::Forget(file, "does not play");
            co_return;
        }
    } while (!m_videoPlayer || m_videoPlayer->height() == 0);
    // The loop ends only with a non-zero height, so the division is defined. A 720x1280 video
    // gives 0.56 and is raised to 1; anything wider than 2:1 counts as 2.
    const float aspect = std::clamp(
        static_cast<float>(m_videoPlayer->width()) / static_cast<float>(m_videoPlayer->height()), 1.0f, 2.0f);
    if (window) {
        // With a 400x500 window and a video area 300 high, D is 200. Aspect 2 gives a height of
        // 300 / 2 + 200 = 350; aspect 1 keeps 500.
        const Vec2 size(W, T / aspect + D);
        const Vec4 now = window->rect();
        // Adds the difference to sizeDelta rather than assigning the size, since the two differ
        // when the anchors stretch. In the example above it adds (0, -150).
        window->SetSizeDelta(window->sizeDelta() + (size - Vec2(now.z, now.w)));
    }
    StartRoutine(Scale(m_crosspromoWnd, 0.0f, 1.2f, 0.3f, 0.0f));
    // The delay equals the first animation's duration, so the window grows to 1.2 and then settles
    // at 1.0, about half a second in all.
    StartRoutine(Scale(m_crosspromoWnd, 1.2f, 1.0f, 0.2f, 0.3f));
    SendEvent("ADS_PROMO_SHOW");
}

Routine CrossPromo::Scale(Ref<GameObject> obj, float startScale, float finishScale, float time, float delay) {
    co_await WaitSeconds{delay};
    float timer = 0.0f;
    while (timer < time) {
        timer += Time::deltaTime();
        // Capped at 1 so that a long last frame lands exactly on finishScale. From 0 to 1.2 in 0.3
        // s, timer 0.15 gives 0.6 and timer 0.32 gives 1.2. A `time` of 0 never enters the loop,
        // so the scale is left alone.
        const float k = std::min(1.0f, timer / time);
        // The object can be destroyed between frames, so it is tested again at each step.
        if (!obj) co_return;
        obj->transform().SetLocalScale(Vec3(startScale + (finishScale - startScale) * k));
        co_await NextFrame{};
    }
}

void CrossPromo::SendEvent(std::string_view eventName) {
    // The values are read from m_video at the moment of sending, so PlayVideo must have chosen an
    // entry first.
    Analytics::SendEvent(eventName, "game_name", m_video.wwwName, "platform", m_platform, "game_id",
                         m_video.wwwAndriodGameID, "video", m_video.wwwVideoLink);
}

void CrossPromo::OnClickOpenGame() {
    SendEvent("ADS_PROMO_OPEN");
    // Written whether or not an opener is set, so the trace shows the click's link in runs without
    // one.
    Trace::Emit("link", OrderedJson{{"url", m_buttonLink}});
    if (auto* opener = Services::Get<LinkOpener>()) opener->Open(m_buttonLink);
    if (m_crosspromoWnd) m_crosspromoWnd->SetActive(false);
}

void CrossPromo::OnClickClose() {
    if (m_crosspromoWnd) m_crosspromoWnd->SetActive(false);
}

}  // namespace vx
