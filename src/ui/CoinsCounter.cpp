/*
 * Keeps one number on screen, the sum of a saved balance read on a timer and a level count read
 * every frame, and reacts when either part grows. Update drives both reads, and both paths end in
 * Show, which writes the sum. Pickups arrive separately, through the single callback slot
 * Coin::s_onTaken that OnEnable fills and OnDisable empties; they lead to FloatFrom, which takes a
 * label from the pool in m_labels and queues its rise and fade on an EffectProc.
 */
#include "ui/CoinsCounter.h"

#include <string>

#include "audio_fx/EffectProc.h"
#include "audio_fx/FxLook.h"
#include "audio_fx/FxMotion.h"
#include "audio_fx/FxScale.h"
#include "audio_fx/FxTriggers.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Coin.h"
#include "game/GameManager.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<CoinsCounter>("CoinsCounter")
                              .Field("m_txtCoins", &CoinsCounter::m_txtCoins)
                              .Field("m_pop", &CoinsCounter::m_pop)
                              .Done();

constexpr const char* c_floatName = "PlusOne";

int LevelCoins() {
    const GameManager* manager = GameManager::Instance.Get();
    return manager ? manager->GetCoins() : 0;
}

// One label of the "+1": gold on a dark shadow.
void AddLabel(GameObject& holder, const char* name, Vec2 offset, const Color& color) {
    GameObject* go = CurrentWorld().CreateObject(name, &holder);
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetSizeDelta(Vec2(220.0f, 120.0f));
    rect->SetAnchoredPosition(offset);
    auto* text = go->AddComponent<Text>();
    text->SetText("+1");
    text->SetFontSize(84);
    text->m_fontStyle = FontStyle::Bold;
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(color);
    text->SetRaycastTarget(false);
}
}  // namespace

void CoinsCounter::OnEnable() {
    // Both baselines are set before Refresh, so coins that were already there do not look like a
    // gain: Refresh compares with m_saved and Update with m_levelCoins.
    m_levelCoins = LevelCoins();
    m_saved = SaveData::Coins();
    Refresh();
    *Coin::s_onTaken = [self = Ref<CoinsCounter>(this)](const Vec3& at) {
        // The Ref is looked up at each call, so a coin taken when the counter is gone is simply
        // dropped here.
        if (CoinsCounter* counter = self.Get()) counter->FloatFrom(at);
    };
}

void CoinsCounter::OnDisable() {
    *Coin::s_onTaken = nullptr;
}

void CoinsCounter::Update() {
    // Unscaled time keeps the balance up to date even while the game's time is slowed or stopped.
    m_sinceRefresh += Time::unscaledDeltaTime();
    if (m_sinceRefresh >= c_refreshSeconds) Refresh();
    const int level = LevelCoins();
    if (level == m_levelCoins) return;
    // A fall in the count, such as a level state that starts again at 0, rewrites the text without
    // a pop.
    if (level > m_levelCoins) Pop();
    m_levelCoins = level;
    Show();
}

void CoinsCounter::Refresh() {
    m_sinceRefresh = 0;
    const int saved = SaveData::Coins();
    if (saved > m_saved) Pop();  // coins banked while the counter is up: a gift, a video's reward
    m_saved = saved;
    Show();
}

void CoinsCounter::Show() {
    // Added as long long, because two large ints can pass the int range: 2147483647 saved and 1
    // taken must read 2147483648.
    SetText(m_txtCoins, std::to_string(static_cast<long long>(m_saved) + m_levelCoins));
}

void CoinsCounter::Pop() {
    GameObject* pill = m_pop.Get();
    if (!pill) return;
    EffectProc* proc = EffectProc::GetProc(pill);
    // Clearing first makes a coin taken during a pop restart it instead of queueing behind it.
    // Each step names its own start scale, so the pill still ends at 1.
    proc->ClearEffects();
    proc->Add<FxScale>(1.0f, c_popScale, 0.08f, false);
    proc->Add<FxScale>(c_popScale, 1.0f, 0.14f, false);
}

void CoinsCounter::FloatFrom(const Vec3& world) {
    const Camera* camera = Camera::main();
    UiFrame frame;
    if (!camera || !RectTransform::FrameOf(gameObject(), frame)) return;
    const Vec3 screen = camera->WorldToScreenPoint(world);
    Vec2 local;
    // A depth of 0 or less means the coin is not in front of the camera, so its screen point is
    // meaningless. These checks come before FreeLabel, so no label is made for nothing.
    if (screen.z <= 0 || !frame.ToLocal(Vec2(screen), local)) return;
    GameObject* holder = FreeLabel();
    // Placed from this widget's middle, a little above the coin.
    holder->GetComponent<RectTransform>()->SetAnchoredPosition(local - (frame.min + frame.max) * 0.5f +
                                                               Vec2(0.0f, 60.0f));
    holder->transform().SetLocalPosition(Vec3(0.0f));  // where the last rise left it
    holder->GetComponent<CanvasGroup>()->SetAlpha(1.0f);
    holder->SetActive(true);
    EffectProc* proc = EffectProc::GetProc(holder);
    proc->ClearEffects();
    proc->Add<FxMove>(Vec3(0.0f, c_floatRise, 0.0f), c_floatSeconds, true);
    // The wait and the fade add up to the length of the rise: 0.36 + 0.54 = 0.9 seconds.
    proc->Add<Effect>(c_floatSeconds * 0.4f, false);
    proc->Add<FxOpacity>(1.0f, 0.0f, c_floatSeconds * 0.6f, false);
    // Switched off at the end of its rise, it waits for the next coin.
    proc->Add<FxTurnActive>(false, 0.0f, false);
}

GameObject* CoinsCounter::FreeLabel() {
    // Labels whose object is gone are dropped first; the loop below uses each Ref without a null
    // check.
    std::erase_if(m_labels, [](const Ref<GameObject>& label) { return !label.Get(); });
    for (const Ref<GameObject>& label : m_labels)
        if (!label->activeSelf()) return label.Get();
    // Reached only when every label is still rising, so the pool grows to the largest number up at
    // once and no further.
    GameObject* holder = CurrentWorld().CreateObject(c_floatName, &gameObject());
    auto* rect = holder->AddComponent<RectTransform>();
    rect->SetSizeDelta(Vec2(220.0f, 120.0f));
    // The group fades the shadow and the gold text together; FloatFrom relies on it being here.
    holder->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    AddLabel(*holder, "Shadow", Vec2(4.0f, -5.0f), Color{0.1f, 0.07f, 0.2f, 0.8f});
    AddLabel(*holder, "Label", Vec2(0.0f), Color{1.0f, 0.84f, 0.25f, 1.0f});
    m_labels.emplace_back(holder);
    return holder;
}

}  // namespace vx
