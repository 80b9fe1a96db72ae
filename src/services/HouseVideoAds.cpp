/*
 * Shows a built-in advert drawn from UI widgets and runs it like a video-ad service. Show builds
 * the overlay and records the showing in m_showing; Update then turns the current time into a
 * HouseAdvertView with ViewAt and has Present draw it. A showing ends in End, reached from the
 * close button through onClose and Close, or from Update when the time is up or the overlay is
 * gone. End queues the result, which DeliverResults passes on at the end of Update. Initialize has
 * to run first, and one showing runs at a time.
 */
#include "services/HouseVideoAds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/JsonParse.h"

#include "engine/App.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ScriptedVideoAds.h"

namespace vx {

namespace {

// The close button calls its handler by these two names, so they must match the UiCall in Build.
const bool s_registered =
    Registry::Type<HouseAdvert>("HouseAdvert").Handler("OnClickClose", &HouseAdvert::OnClickClose).Done();

// Above every menu and window of the game.
constexpr int c_sortingOrder = 32000;
constexpr int c_bandCount = 24;
constexpr double c_fadeInSeconds = 0.25;
constexpr double c_popSeconds = 0.35;

// ---- building the overlay ------------------------------------------------------------------

struct Place {
    // Anchors are fractions of the parent, and size is added to the span between them. Equal
    // anchors make size the widget's own size, here 100 by 100 in the middle of the parent.
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 size{100.0f};
    Vec2 position{0.0f};
    Vec2 pivot{0.5f};
};

// Stretched over the parent, `inset` canvas units in from each edge.
Place Fill(float inset = 0) {
    return {Vec2(0.0f), Vec2(1.0f), Vec2(-2 * inset), Vec2(0.0f), Vec2(0.5f)};
}

GameObject* Widget(const char* name, GameObject* parent, const Place& place) {
    GameObject* go = CurrentWorld().CreateObject(name, parent);
    auto* rect = go->AddComponent<RectTransform>();
    rect->m_anchorMin = place.anchorMin;
    rect->m_anchorMax = place.anchorMax;
    rect->m_sizeDelta = place.size;
    rect->m_anchoredPosition = place.position;
    rect->m_pivot = place.pivot;
    return go;
}

Image* Panel(GameObject* go, Color color, float cornerRadius = 0) {
    auto* image = go->AddComponent<Image>();
    image->m_color = color;
    if (cornerRadius > 0) {
        image->m_shape = ImageShape::RoundedRect;
        image->m_cornerRadius = cornerRadius;
    }
    return image;
}

Text* Label(GameObject* parent, const char* name, std::string text, int size, Color color,
            FontStyle style = FontStyle::Normal) {
    GameObject* go = Widget(name, parent, Fill());
    auto* label = go->AddComponent<Text>();
    label->m_text = std::move(text);
    label->m_fontSize = size;
    label->m_color = color;
    label->m_fontStyle = style;
    label->m_alignment = TextAnchor::MiddleCenter;
    label->m_horizontalOverflow = HorizontalWrapMode::Overflow;
    label->m_raycastTarget = false;
    return label;
}

// A circle: a rounded square whose corners meet.
Image* Circle(GameObject* go, float diameter, Color color) {
    return Panel(go, color, diameter * 0.5f);
}

Color Hsv(float h, float s, float v, float a = 1.0f) {
    // Keeps the fractional part, so a growing hue goes round the wheel: 1.2 becomes 0.2 and -0.1
    // becomes 0.9.
    h = h - std::floor(h);
    // c is the strongest channel's share, x the second one's, and m lifts all three to the wanted
    // brightness. For h 0.55, s 0.65, v 0.98: c = 0.637, h * 6 = 3.3, x = 0.637 * 0.7 = 0.446, m =
    // 0.343, sector 3, so the result is about (0.343, 0.789, 0.98).
    const float c = v * s;
    const float x = c * (1 - std::fabs(std::fmod(h * 6.0f, 2.0f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h * 6.0f) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, a};
}

// The pebbles that bounce on the card: where they sit across it, size, height and pace of
// their hops, and colour.
struct Pebble {
    // x is a fraction of the sky's width, diameter and hop are canvas units, pace is in radians
    // per second and phase in radians. A pebble touches the ground each pi / pace seconds, about
    // 1.5 for a pace of 2.1.
    float x, diameter, hop, pace, phase;
    Color color;
};
// Present pairs these with m_pebbles by index, so Build must create the pebbles in this order.
constexpr std::array<Pebble, 5> c_pebbles{{
    {0.16f, 110, 260, 2.1f, 0.0f, {0.98f, 0.82f, 0.30f, 1}},
    {0.35f, 80, 380, 2.7f, 1.1f, {0.95f, 0.45f, 0.45f, 1}},
    {0.52f, 140, 200, 1.8f, 2.3f, {0.40f, 0.80f, 0.55f, 1}},
    {0.70f, 95, 330, 2.4f, 0.6f, {0.55f, 0.60f, 0.98f, 1}},
    {0.86f, 70, 420, 3.0f, 1.7f, {0.98f, 0.98f, 0.98f, 1}},
}};

}  // namespace

// ---- the overlay ---------------------------------------------------------------------------

HouseAdvert* HouseAdvert::Build(bool rewarded, bool testMode) {
    GameObject* root = Widget("HouseAdvert", nullptr, Fill());
    root->DontDestroyOnLoad();
    root->AddComponent<Canvas>()->m_sortingOrder = c_sortingOrder;
    // The whole card stays on screen whatever the window's shape.
    root->AddComponent<CanvasScaler>()->m_screenMatchMode = ScreenMatchMode::Expand;
    auto* group = root->AddComponent<CanvasGroup>();
    group->m_alpha = 0;
    auto* advert = root->AddComponent<HouseAdvert>();
    advert->m_group = group;
    advert->m_rewarded = rewarded;

    // The backdrop hides the game and takes every touch that misses the close button: a button
    // without handlers, so the UI claims the finger and no swipe sees it.
    GameObject* backdrop = Widget("Backdrop", root, Fill());
    Panel(backdrop, {0.04f, 0.05f, 0.09f, 1.0f});
    auto* blocker = backdrop->AddComponent<Button>();
    blocker->m_transition = ButtonTransition::None;
    blocker->m_pressedScale = 1.0f;

    GameObject* card = Widget("Card", backdrop, {Vec2(0.5f), Vec2(0.5f), Vec2(860, 1240), Vec2(0, 30)});
    Panel(card, {0.98f, 0.96f, 0.92f, 1.0f}, 56);
    advert->m_card = card->GetComponent<RectTransform>();

    // Covers the upper 70 percent of the card less 30 units on each side: 800 by 808 of the card's
    // 860 by 1240.
    GameObject* sky = Widget("Sky", card, {Vec2(0, 0.3f), Vec2(1, 1), Vec2(-60, -60), Vec2(0)});
    for (int i = 0; i < c_bandCount; ++i) {
        // Bands are stacked from the bottom, each 1/24 of the sky plus one unit, so neighbours
        // overlap and no seam shows. Present gives them their colours.
        const float low = static_cast<float>(i) / c_bandCount, high = static_cast<float>(i + 1) / c_bandCount;
        GameObject* band = Widget("Band", sky, {Vec2(0, low), Vec2(1, high), Vec2(0, 1), Vec2(0)});
        advert->m_bands.emplace_back(Panel(band, {1, 1, 1, 1}));
    }
    GameObject* ground = Widget("Ground", sky, {Vec2(0, 0), Vec2(1, 0), Vec2(0, 36), Vec2(0), Vec2(0.5f, 0)});
    Panel(ground, {0.30f, 0.25f, 0.22f, 1.0f});
    for (const Pebble& p : c_pebbles) {
        GameObject* pebble =
            Widget("Pebble", sky, {Vec2(p.x, 0), Vec2(p.x, 0), Vec2(p.diameter), Vec2(0, 36), Vec2(0.5f, 0)});
        Circle(pebble, p.diameter, p.color);
        advert->m_pebbles.emplace_back(pebble->GetComponent<RectTransform>());
    }

    GameObject* title = Widget("Title", card, {Vec2(0, 0.14f), Vec2(1, 0.3f), Vec2(0), Vec2(0)});
    Label(title, "Text", "Pebble Drop", 112, {0.16f, 0.18f, 0.30f, 1}, FontStyle::Bold);
    GameObject* tagline = Widget("Tagline", card, {Vec2(0, 0.04f), Vec2(1, 0.14f), Vec2(0), Vec2(0)});
    Label(tagline, "Text", "Tap to play - coming soon!", 46, {0.35f, 0.37f, 0.45f, 1});

    GameObject* badge =
        Widget("Countdown", backdrop, {Vec2(0, 1), Vec2(0, 1), Vec2(130), Vec2(40, -40), Vec2(0, 1)});
    Circle(badge, 130, {1, 1, 1, 0.18f});
    advert->m_countdownBadge = badge;
    advert->m_countdown = Label(badge, "Seconds", "", 64, {1, 1, 1, 1}, FontStyle::Bold);

    GameObject* close =
        Widget("Close", backdrop, {Vec2(1, 1), Vec2(1, 1), Vec2(130), Vec2(-40, -40), Vec2(1, 1)});
    Circle(close, 130, {1, 1, 1, 0.18f});
    auto* button = close->AddComponent<Button>();
    button->m_onClick.calls.push_back(UiCall{root, "HouseAdvert", "OnClickClose", Json()});
    Label(close, "Mark", "\u2715", 64, {1, 1, 1, 1});
    advert->m_close = close;

    GameObject* status =
        Widget("Status", backdrop, {Vec2(0, 0), Vec2(1, 0), Vec2(0, 90), Vec2(0, 50), Vec2(0.5f, 0)});
    std::string statusText = rewarded ? "Watch to the end for your reward" : "Advert";
    if (testMode) statusText = "Test advert - " + statusText;
    advert->m_status = Label(status, "Text", statusText, 42, {1, 1, 1, 0.8f});
    return advert;
}

void HouseAdvert::OnClickClose() {
    // onClose is empty once the showing has ended or the service is gone.
    if (onClose) onClose();
}

const std::string& HouseAdvert::countdownText() const {
    static const std::string none;
    const Text* t = m_countdown.Get();
    return t && m_countdownBadge.Get() && m_countdownBadge->activeSelf() ? t->text() : none;
}

// Positions, scales and colours are computed from the view alone, not from the previous frame, so
// uneven frame times do not distort the motion. Each part is looked up through its reference and
// skipped if it has been destroyed.
void HouseAdvert::Present(const HouseAdvertView& view) {
    const float t = static_cast<float>(view.elapsed);
    if (CanvasGroup* group = m_group.Get())
        group->m_alpha = static_cast<float>(std::clamp(view.elapsed / c_fadeInSeconds, 0.0, 1.0));
    if (RectTransform* card = m_card.Get()) {
        // Pops in with a slight overshoot, then breathes.
        const float k = static_cast<float>(std::clamp(view.elapsed / c_popSeconds, 0.0, 1.0));
        // pop runs from 0 at k = 0 through 1.0875 at k = 0.5 to 1 at k = 1, so the scale starts at
        // 0.85, passes about 1.013 and settles around 1.
        const float pop = 1 + 2.7f * std::pow(k - 1, 3.0f) + 1.7f * std::pow(k - 1, 2.0f);
        const float scale = (0.85f + 0.15f * pop) * (1 + 0.012f * std::sin(t * 2.0f));
        card->transform().SetLocalScale(Vec3(scale, scale, 1));
    }
    // A sky whose colours drift slowly round the colour wheel, lighter towards the ground.
    for (size_t i = 0; i < m_bands.size(); ++i) {
        Image* band = m_bands[i].Get();
        if (!band) continue;
        // 0 for the lowest band and 1 for the highest; the max avoids a division by zero with a
        // single band.
        const float f = static_cast<float>(i) / static_cast<float>(std::max<size_t>(1, m_bands.size() - 1));
        // The hue moves 0.05 a second, a full turn in 20 seconds; saturation rises from 0.35 at
        // the bottom to 0.65 at the top.
        band->m_color = Hsv(0.55f + 0.05f * t + 0.18f * (1 - f), 0.35f + 0.3f * f, 0.98f);
    }
    for (size_t i = 0; i < m_pebbles.size() && i < c_pebbles.size(); ++i) {
        RectTransform* rect = m_pebbles[i].Get();
        if (!rect) continue;
        const Pebble& p = c_pebbles[i];
        const float s = std::sin(t * p.pace + p.phase);
        // The absolute value folds the sine into hops: 0 on the ground, 1 at the top, where the
        // first pebble stands at 36 + 260 = 296.
        const float height = std::fabs(s);
        rect->m_anchoredPosition = Vec2(0, 36 + p.hop * height);
        // Squashed a little where it meets the ground.
        const float squash = 1 - 0.25f * std::max(0.0f, 1 - height * 6);
        rect->transform().SetLocalScale(Vec3(2 - squash, squash, 1));
    }
    if (GameObject* badge = m_countdownBadge.Get()) {
        badge->SetActive(view.secondsLeft > 0);
        if (Text* seconds = m_countdown.Get()) seconds->m_text = std::to_string(view.secondsLeft);
    }
    if (GameObject* close = m_close.Get()) close->SetActive(view.closable);
    if (Text* status = m_status.Get(); status && m_rewarded && view.secondsLeft == 0)
        status->m_text = "Reward earned!";
}

// ---- the service ---------------------------------------------------------------------------

std::optional<HouseVideoAds::Plan> HouseVideoAds::PlanFor(std::string_view placement) {
    // The "video" placement can be closed only once its 5 seconds have played; the rewarded one
    // can be closed from the start, at the cost of a Skipped result before 15 seconds. A name
    // outside these two has no plan, which makes CanShow refuse it.
    if (placement == "video") return Plan{5.0, 5.0};
    if (placement == "rewardedVideo") return Plan{15.0, 0.0};
    return std::nullopt;
}

HouseVideoAds::~HouseVideoAds() {
    // The world may outlive the service at the end of a run: the overlay must not call back.
    if (HouseAdvert* view = overlay()) view->onClose = nullptr;
}

// Null when nothing is showing and also when the overlay was destroyed from outside; Update tells
// the two apart through m_showing.
HouseAdvert* HouseVideoAds::overlay() const {
    return m_showing ? m_showing->overlay.Get() : nullptr;
}

void HouseVideoAds::Initialize(const std::string& gameId, bool testMode) {
    if (m_initialized) return;
    m_initialized = true;
    m_gameId = gameId;
    m_testMode = testMode;
    m_readyAt = Time::realtimeSinceStartup() + c_loadSeconds;
}

bool HouseVideoAds::CanShow(std::string_view placement, double now) const {
    return m_initialized && PlanFor(placement) && !m_showing && Time::Reached(m_readyAt, now);
}

bool HouseVideoAds::IsReady(std::string_view placement) {
    const bool ready = CanShow(placement, Time::realtimeSinceStartup());
    if (!ready) TraceAd(placement, "not_ready");
    return ready;
}

void HouseVideoAds::Show(std::string_view placement, VideoAdShowOptions options) {
    TraceAd(placement, "shown");
    const double now = Time::realtimeSinceStartup();
    const bool canShow = CanShow(placement, now) && App::Current();
    HouseAdvert* view = canShow ? HouseAdvert::Build(placement == "rewardedVideo", m_testMode) : nullptr;
    if (!view) {
        Debug::LogWarning("House advert: '" + std::string(placement) +
                          "' cannot be shown now; the showing failed");
        // Queued rather than reported from inside Show, so the caller gets the failure the same
        // way as other results, from Update.
        QueueResult(std::string(placement), std::move(options), VideoAdResult::Failed);
        return;
    }
    view->onClose = [this] { Close(); };
    // PlanFor has a value here because CanShow tested it. The placement is copied, as the text
    // behind the string_view may not outlive the call.
    m_showing = Showing{std::string(placement), *PlanFor(placement), now, std::move(options), view};
    // Puts the countdown and the close button in their starting state at once instead of at the
    // next Update.
    view->Present(ViewAt(now));
}

HouseAdvertView HouseVideoAds::ViewAt(double now) const {
    HouseAdvertView view;
    if (!m_showing) return view;
    view.elapsed = now - m_showing->startedAt;
    const double left = m_showing->plan.lengthSeconds - view.elapsed;
    // Rounded up, so 4.2 seconds left reads 5. Subtracting the slack keeps a remainder a hair
    // above 3 from reading 4.
    view.secondsLeft =
        left > Time::c_deadlineSlack ? static_cast<int>(std::ceil(left - Time::c_deadlineSlack)) : 0;
    view.closable = Time::Reached(m_showing->startedAt + m_showing->plan.closableAfterSeconds, now);
    view.rewarded = m_showing->placement == "rewardedVideo";
    return view;
}

void HouseVideoAds::Close() {
    if (!m_showing) return;
    const double now = Time::realtimeSinceStartup();
    if (!ViewAt(now).closable) return;
    const bool played = Time::Reached(m_showing->startedAt + m_showing->plan.lengthSeconds, now);
    End(played ? VideoAdResult::Finished : VideoAdResult::Skipped, now);
}

void HouseVideoAds::End(VideoAdResult result, double now) {
    if (!m_showing) return;
    if (HouseAdvert* view = m_showing->overlay.Get()) {
        view->onClose = nullptr;
        Destroy(&view->gameObject());
    }
    // Must come before the reset, which destroys the placement and options it uses.
    QueueResult(m_showing->placement, std::move(m_showing->options), result);
    m_showing.reset();
    // The next advert takes the same loading time as the first, and CanShow refuses until then.
    m_readyAt = now + c_loadSeconds;
}

void HouseVideoAds::Update(double now) {
    if (m_showing) {
        HouseAdvert* view = m_showing->overlay.Get();
        // A showing without an overlay means that something else destroyed it; the caller still
        // gets a result.
        if (!view) {
            Debug::LogWarning("House advert: the advert for '" + m_showing->placement +
                              "' was taken off the screen; the showing failed");
            End(VideoAdResult::Failed, now);
        } else if (Time::Reached(m_showing->startedAt + m_showing->plan.lengthSeconds + c_endCardSeconds,
                                 now)) {
            End(VideoAdResult::Finished, now);
        } else {
            view->Present(ViewAt(now));
        }
    }
    // Last, so that a result queued by End above goes out in the same call.
    DeliverResults();
}

// ---- installing ----------------------------------------------------------------------------

HouseVideoAds* InstallHouseAds(App& app) {
    return AddVideoAdsModule<HouseVideoAds>(app);
}

bool ScriptQueuesAdverts(const std::filesystem::path& scriptFile) {
    if (scriptFile.empty()) return false;
    std::ifstream in(scriptFile);
    for (std::string line; std::getline(in, line);) {
        // A line that does not parse becomes null and is skipped as no object. One line such as
        // {"do": "ad"} is enough for true; a file that cannot be opened gives no lines and so
        // false.
        const nlohmann::json json = ParseJson(line).value_or(nlohmann::json());
        if (!json.is_object()) continue;
        auto it = json.find("do");
        if (it != json.end() && it->is_string() && it->get<std::string>() == "ad") return true;
    }
    return false;
}

void InstallVideoAds(App& app, const std::filesystem::path& scriptFile) {
    if (app.config().headless || ScriptQueuesAdverts(scriptFile))
        InstallScriptedAds(app);
    else
        InstallHouseAds(app);
}

}  // namespace vx
