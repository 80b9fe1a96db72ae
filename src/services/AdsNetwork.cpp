/*
 * Shows video adverts and reports how they ended through one shared number, showResult().
 * StartVideoAds() asks the VideoAds service to show a placement, HandleShowResult() stores the
 * outcome, and the ShowVideoAds() routine checks the number each frame until it can call its
 * callback. AutoShowInterstatialAds() shows adverts without a routine, paced by the Interaction
 * timer that InitAds() first arms. A static initialiser connects the start-up calls to BootHooks.
 */
#include "services/AdsNetwork.h"

#include "core/BootHooks.h"
#include "core/Interaction.h"
#include "core/RemoteData.h"
#include "core/RewardSave.h"
#include "core/StoreCommit.h"
#include "engine/Log.h"
#include "engine/ProcessStatic.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "platform/AppSettings.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"

namespace vx {

namespace {

constexpr const char* c_timerName = "AutoRewarded";

// 0 while a result is awaited, 1 after a video watched to the end, -1 when it was not ready, did
// not finish or ran over the time limit.
ProcessStatic<int> s_showResult(0);
// ShowVideoAds routines waiting for their result. While one waits, it re-arms the automatic
// advert's timer itself, in the same commit as the reward its callback stores.
ProcessStatic<int> s_waitingRoutines(0);

const bool s_registered = [] {
    BootHooks::initAds = [] { AdsNetwork::InitAds(); };
    BootHooks::adsInit = [] { ADs::Init(); };
    return Registry::Type<AdsNetwork>("AdsNetwork").Done();
}();

std::string Setting(std::string_view pointer) {
    const AppSettings* settings = Services::Get<AppSettings>();
    return settings ? settings->GetString(pointer) : std::string();
}

}  // namespace

std::string AdsNetwork::AndriodGameID() {
    return Setting("/ads/AndriodGameID");
}

std::string AdsNetwork::IOSGameID() {
    return Setting("/ads/IOSGameID");
}

int& AdsNetwork::showResult() {
    return *s_showResult;
}

const char* AdsNetwork::Placement(ShowType type) {
    return type == ShowType::Rewarded ? "rewardedVideo" : "video";
}

void AdsNetwork::InitAds() {
    if (VideoAds* ads = Services::Get<VideoAds>(); ads && !ads->IsInitialized())
        ads->Initialize(AndriodGameID(), false);
    SetStartAutoAdsTimer();
}

void AdsNetwork::SetStartAutoAdsTimer() {
    Interaction::Instance().SetTimer(c_timerName, RemoteData::AutoAdsTime(120));
}

// Needs a timer below 0, a high enough level and adverts switched on. A failed test leaves the
// timer as it is, so the next call checks again.
void AdsNetwork::AutoShowInterstatialAds(int level) {
    if (!(Interaction::Instance().GetTimer(c_timerName) < 0)) return;
    if (level < RemoteData::AutoAdsLevelStart(3)) return;
    if (!RemoteData::IsUseAds()) return;
    // Re-armed first: an advert that is not ready still waits a full interval.
    Interaction::Instance().SetTimer(c_timerName, RemoteData::AutoAdsTime(60));
    StartVideoAds(Placement(ShowType::Interstitial));
}

// A placement that is not ready sets -1 at once, so a waiting ShowVideoAds() reports false on its
// first check instead of running to the time limit.
void AdsNetwork::StartVideoAds(const std::string& RewardedPlacementId) {
    VideoAds* ads = Services::Get<VideoAds>();
    if (ads && ads->IsReady(RewardedPlacementId)) {
        ads->Show(RewardedPlacementId, VideoAdShowOptions{&AdsNetwork::HandleShowResult});
        return;
    }
    Debug::Log("Ads not ready for placement '" + RewardedPlacementId + "'");
    showResult() = -1;
}

void AdsNetwork::HandleShowResult(VideoAdResult result) {
    if (result != VideoAdResult::Finished) {
        showResult() = -1;
        return;
    }
    showResult() = 1;
    if (*s_waitingRoutines == 0) Interaction::Instance().SetTimer(c_timerName, c_afterFinishedSeconds);
}

Routine AdsNetwork::ShowVideoAds(ShowType type, std::function<void(bool)> callback) {
    if (!callback) {
        Debug::LogError("AdsNetwork.ShowVideoAds: no callback given; the video is shown without one");
        callback = [](bool) {};
    }
    // Cleared before the video starts, because StartVideoAds() can set the result before it
    // returns and a later reset would lose it.
    showResult() = 0;
    float exitTimer = 0;
    // Counts this routine for as long as its frame exists, so the count also drops when the
    // routine is destroyed before it finishes.
    struct Waiting {
        Waiting() { ++*s_waitingRoutines; }
        ~Waiting() { --*s_waitingRoutines; }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
    } waiting;
    StartVideoAds(Placement(type));
    for (;;) {
        if (showResult() == 1) {
            // The watched video and its reward are one commit: a kill or a failed write leaves
            // both or neither, and what the reward changes in memory follows the commit.
            StoreCommit reward;
            Interaction::Instance().SetTimer(c_timerName, c_afterFinishedSeconds);
            callback(true);
            if (!reward.Commit()) vx::reward::NotSaved("a watched video's reward");
            co_return;
        }
        if (showResult() != 0) {
            callback(false);
            co_return;
        }
        exitTimer += Time::deltaTime();
        // The time limit only sets the result; the loop acts on it after the next frame.
        if (exitTimer > c_exitTime) showResult() = -1;
        co_await NextFrame();
    }
}

bool AdsNetwork::IsAdsInit() {
    const VideoAds* ads = Services::Get<VideoAds>();
    return ads && ads->IsInitialized();
}

bool AdsNetwork::IsAdsReady() {
    VideoAds* ads = Services::Get<VideoAds>();
    return ads && ads->IsReady();
}

ADs& ADs::Instance() {
    static ADs instance;
    return instance;
}

}  // namespace vx
