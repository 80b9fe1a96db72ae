/*
 * Judges the names a promotion video may be cached under, downloads the video and admits it to the
 * cache. Fetch runs Download into a hidden neighbour of the cache file, waits frame by frame,
 * tries the result in the video player and only then renames it to its final name. Neither of them
 * calls the name checks, so a caller has to apply Refusal or IdRefusal before it builds the path.
 * Failures come back as a flag with a text, and no state is kept here between calls.
 */
#include "services/PromoVideoCache.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/Log.h"

#include "platform/AppSettings.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolderLock.h"
#include "platform/HttpClient.h"
#include "platform/HttpRemoteConfig.h"
#include "platform/Services.h"
#include "platform/SqliteKeyValueStore.h"
#include "platform/StreamResolver.h"
#include "platform/TrustedClock.h"
#include "platform/VideoPlayer.h"
#include "services/FileEngineAnalytics.h"
#include "services/QueuedMobileAnalytics.h"
#include "services/SocialSdkService.h"

namespace vx {

namespace {

// The store is matched by prefix, so a name that merely begins with the store's file name is taken
// as well; the other files must match exactly, case included.
bool IsGameFile(std::string_view name) {
    const std::string_view store = SqliteKeyValueStore::c_defaultFileName;
    if (name.starts_with(store)) return true;  // the store and its journal files
    for (std::string_view own :
         {std::string_view(DataFolderLock::c_fileName), std::string_view(TrustedClock::c_fileName),
          std::string_view(HttpRemoteConfig::c_fileName),
          std::string_view(QueuedMobileAnalytics::c_queueFileName),
          std::string_view(SocialSdkService::c_eventsFileName),
          std::string_view(SocialSdkService::c_queueFileName),
          std::string_view(FileEngineAnalytics::c_fileName)})
        if (name == own) return true;
    return false;
}

}  // namespace

// The query and fragment are cut before the last slash is sought, since a slash inside them would
// otherwise win: "a/clip.mp4?from=b/c" gives "clip.mp4", not "c". A path ending in a slash gives
// an empty name, which Refusal turns down.
std::string PromoVideoCache::LastSegment(std::string_view link) {
    link = link.substr(0, link.find_first_of("?#"));
    const size_t slash = link.rfind('/');
    return std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

// The first failing rule supplies the text. The empty check has to come first because front()
// needs at least one character.
std::string PromoVideoCache::Refusal(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return "the name is a folder";
    if (name.front() == '.') return "the name starts with '.'";
    if (name.size() > c_maxNameBytes)
        return "the name is longer than " + std::to_string(c_maxNameBytes) + " bytes";
    if (name.find('/') != std::string_view::npos) return "the name holds a '/'";
    if (name.find('\\') != std::string_view::npos) return "the name holds a backslash";
    // Taking the bytes as unsigned keeps UTF-8 names allowed: a byte such as 0xC3 would be
    // negative as a signed char and count as below 0x20.
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return "the name holds control characters";
    if (IsGameFile(name)) return "the name is one of the game's own files";
    return {};
}

std::string PromoVideoCache::IdRefusal(std::string_view id) {
    if (!StreamResolver::IsVideoId(id)) return "the identifier is not 1 to 64 letters, digits, '-' and '_'";
    return {};
}

void PromoVideoCache::Download(const std::string& link, const std::filesystem::path& file, Done done) {
    HttpClient* http = Services::Get<HttpClient>();
    if (!http) {
        if (done) done(false, "no network in this run");
        return;
    }
    const AppSettings* settings = Services::Get<AppSettings>();
    const AppSettings none;
    const AppSettings& s = settings ? *settings : none;
    HttpRequest request;
    request.url = link;
    // The lower bound is applied while the value is still a double, because converting a negative
    // double to size_t is undefined. Without a setting the cap is 64 MiB.
    request.maxBodyBytes = static_cast<size_t>(std::max(
        1.0, s.GetDouble("/cross_promo/max_video_bytes", static_cast<double>(c_defaultMaxVideoBytes))));
    request.maxRedirects = std::clamp(s.GetInt("/cross_promo/max_redirects", 5), 0, 20);
    request.connectTimeoutSeconds = std::max(0.1, s.GetDouble("/cross_promo/connect_timeout_seconds", 15.0));
    request.lowSpeedBytesPerSecond = std::max(1, s.GetInt("/cross_promo/low_speed_bytes_per_second", 1024));
    request.lowSpeedSeconds = std::max(1, s.GetInt("/cross_promo/low_speed_seconds", 30));
    // The handler may run after Download has returned, so it owns copies of the path and the
    // callback.
    http->Send(std::move(request), [file, done = std::move(done)](HttpResponse response) {
        if (!response.Ok()) {
            if (done) done(false, response.error);
            return;
        }
        std::string error;
        if (!AtomicFile::WriteWhole(file, response.body, error)) {
            if (done) done(false, error);
            return;
        }
        if (done) done(true, {});
    });
}

// The link and path are taken by value because the routine outlives the call that starts it;
// references could dangle after the first wait.
Routine PromoVideoCache::Fetch(std::string link, std::filesystem::path file,
                               std::shared_ptr<Outcome> outcome) {
    auto finish = [&outcome](bool ok, std::string error) {
        outcome->ok = ok;
        outcome->error = std::move(error);
        outcome->done = true;
    };
    std::filesystem::path unchecked = file;
    // For "clip.mp4" this is ".clip.mp4.part-unchecked" in the same folder, so the later move is a
    // plain rename. Refusal rejects a leading dot, so no accepted cache name can equal it.
    unchecked.replace_filename("." + file.filename().string() + ".part-unchecked");
    // Shared with the callback, so an answer that arrives after this routine has been destroyed
    // still has somewhere to write.
    auto got = std::make_shared<Outcome>();
    Download(link, unchecked, [got](bool ok, const std::string& error) {
        got->ok = ok;
        got->error = error;
        got->done = true;
    });
    while (!got->done)
        co_await NextFrame{};
    if (!got->ok) {
        finish(false, got->error);
        co_return;
    }
    std::error_code ec;
    if (auto* player = Services::Get<VideoPlayerService>()) {
        std::unique_ptr<VideoPlayback> check = player->Open(unchecked.string(), 16, 16);
        std::vector<uint8_t> pixels;
        // The size may not be known at once, so the playback is polled once a frame, without
        // advancing its time, until it has a width or has failed.
        while (!check->failed() && check->width() == 0) {
            check->Advance(0.0, pixels);
            co_await NextFrame{};
        }
        check->Advance(0.0, pixels);  // a failure's reason is logged here
        const bool playable = !check->failed();
        // The playback is released before the file is removed or renamed, as some systems refuse
        // both for a file that is still open.
        check.reset();
        if (!playable) {
            std::filesystem::remove(unchecked, ec);
            finish(false, "The promotion video from " + link + " is not a playable video; it is not kept");
            co_return;
        }
    }
    std::filesystem::rename(unchecked, file, ec);
    if (ec) {
        std::filesystem::remove(unchecked, ec);
        finish(false, "The promotion video " + file.string() + " cannot be stored: " + ec.message());
        co_return;
    }
    finish(true, {});
}

// remove() returns false when there was no such file, so the warning is written only if something
// was really deleted.
void PromoVideoCache::Forget(const std::filesystem::path& file, const std::string& why) {
    std::error_code ec;
    if (std::filesystem::remove(file, ec))
        Debug::LogWarning("The cached promotion video " + file.string() + " " + why +
                          "; it is removed and fetched again next time");
}

}  // namespace vx
