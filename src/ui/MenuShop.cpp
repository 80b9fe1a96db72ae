/*
 * Fills the shop's slots and keeps their owned and worn marks, the balance and the next-skin bar
 * in line with the save. Awake gives each slot its number, price and pictures; each showing then
 * rereads the mask, pushes it into the slots and replays the ripple. UpdateData is the one refresh
 * that showings, video rewards and store purchases all end in. It works from the mask in memory,
 * so GetShopMask has to run first when the saved text may have changed. A newly opened skin goes
 * the other way: it is written to the store, and memory follows after the commit.
 */
#include "ui/MenuShop.h"

#include <limits>

#include <algorithm>
#include <cctype>

#include <memory>

#include "audio_fx/Effect.h"
#include "audio_fx/EffectProc.h"
#include "audio_fx/FxScale.h"
#include "core/RemoteData.h"
#include "core/SaveData.h"
#include "core/SkinPurchase.h"
#include "core/StoreCommit.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/AssetContainer.h"
#include "services/AdsNetwork.h"
#include "services/AnalyticsEvents.h"
#include "ui/CanvasController.h"
#include "ui/UiBar.h"
#include "ui/UiToast.h"

namespace vx {
namespace {

// An unset label is skipped, which is what lets a scene leave out the optional next-skin texts.
void SetLabel(const Ref<Text>& label, std::string text) {
    if (Text* t = label.Get()) t->SetText(std::move(text));
}

// Nothing stays selected: the button just pressed would otherwise keep its highlight.
void ClearSelection() {
    // The scene object named "EventSystem" is preferred; the current event system serves when that
    // object or its component is absent.
    GameObject* holder = CurrentWorld().Find("EventSystem");
    EventSystem* events = holder ? holder->GetComponent<EventSystem>() : nullptr;
    if (!events) events = EventSystem::current();
    if (events) events->SetSelectedGameObject(nullptr);
}

}  // namespace

static const bool s_registered = Registry::Type<MenuShop>("MenuShop")
                                     .Base<CanvasFunctions>()
                                     .Field("m_bntItems", &MenuShop::m_bntItems)
                                     .Field("m_txtCoinsAmount", &MenuShop::m_txtCoinsAmount)
                                     .Field("m_bthFreeCoins", &MenuShop::m_bthFreeCoins)
                                     .Field("m_txtFreeCoins", &MenuShop::m_txtFreeCoins)
                                     .Field("m_txtNextSkin", &MenuShop::m_txtNextSkin)
                                     .Field("m_txtNextSkinName", &MenuShop::m_txtNextSkinName)
                                     .Field("m_nextSkinFill", &MenuShop::m_nextSkinFill)
                                     .Handler("OnClickFreeCoins", &MenuShop::OnClickFreeCoins)
                                     .Handler("OnClickCloseMenu", &MenuShop::OnClickCloseMenu)
                                     .Handler("onClickDiamondsBuy", &MenuShop::onClickDiamondsBuy)
                                     .Handler("onPurchaseSuccess", &MenuShop::onPurchaseSuccess)
                                     .Done();

void MenuShop::Awake() {
    const AssetContainer* assets = AssetContainer::Instance();
    for (size_t n = 0; n < m_bntItems.size(); ++n) {
        // A slot without a button is passed over but keeps its index, so the slots after it still
        // match their skin numbers, prices and mask characters.
        BuyItemButton* button = m_bntItems[n].itemButton.Get();
        if (!button) {
            Debug::LogWarning("MenuShop: slot " + std::to_string(n) + " has no button");
            continue;
        }
        const int num = static_cast<int>(n);
        if (!assets || n >= assets->buttonSkins.size()) {
            Debug::LogWarning("MenuShop: no skin catalogue entry for slot " + std::to_string(n));
            // Without a catalogue entry the slot still gets its number and price; only the name
            // and pictures stay blank.
            button->SetButtonSkin(num, GetPrice(num), "", "", "", "");
            continue;
        }
        const SkinButton& skin = assets->buttonSkins[n];
        button->SetButtonSkin(num, GetPrice(num), skin.skinName, skin.skinPicture, skin.skinPictureSmall,
                              skin.skinButtonFrame);
    }
}

void MenuShop::Start() {
    GetShopMask();
    UpdateData();
    PlayRipple();
}

void MenuShop::OnEnable() {
    AnalyticsEvents::OnClickShopOpen();
}

void MenuShop::OnDisable() {
    AnalyticsEvents::OnClickShopClose();
}

void MenuShop::OnMenuShow() {
    GetShopMask();
    UpdateData();
    PlayRipple();
}

// The result has exactly `count` flags whatever the text's length: "1x1" read for five slots gives
// owned, not owned, owned, not owned, not owned. Extra characters are ignored.
std::vector<bool> MenuShop::ParseMask(const std::string& text, size_t count) {
    std::vector<bool> mask(count, false);
    for (size_t n = 0; n < count && n < text.size(); ++n)
        mask[n] = text[n] == '1';
    return mask;
}

std::string MenuShop::MaskText(const std::vector<bool>& mask) {
    return ShopMaskText(mask);
}

void MenuShop::GetShopMask() {
    m_shopMask = ParseMask(SaveData::ShopMask(), m_bntItems.size());
}

std::vector<bool> MenuShop::OwnedFlags() const {
    std::vector<bool> owned = m_shopMask;
    owned.resize(m_bntItems.size(), false);
    return owned;
}

void MenuShop::SetOwnedFlags(std::vector<bool> owned) {
    m_shopMask = std::move(owned);
    m_shopMask.resize(m_bntItems.size(), false);
}

void MenuShop::SetShopMask(int skinToOpen) {
    // Works on a copy, so `m_shopMask` and the slots drawn from it don't show a skin as owned
    // before the save holds it.
    std::vector<bool> owned = OwnedFlags();
    // The sign is tested before the cast, since a negative number would turn into a huge index.
    if (skinToOpen >= 0 && static_cast<size_t>(skinToOpen) < owned.size())
        owned[static_cast<size_t>(skinToOpen)] = true;
    else
        Debug::LogWarning("MenuShop: no slot " + std::to_string(skinToOpen) + " to open");
    StoreCommit save;
    SaveData::SetShopMask(MaskText(owned));
    // The flags are captured by value because this step can run after the function has returned,
    // when an enclosing purchase commits. It has to be registered before Commit.
    save.Then([this, owned] { SetOwnedFlags(owned); });
    save.Commit();
}

void MenuShop::UpdateData() {
    // Covers a refresh that comes before the mask was read or after the slot list changed size:
    // missing flags count as not owned, and the indexing below stays in range.
    if (m_shopMask.size() != m_bntItems.size()) m_shopMask.resize(m_bntItems.size(), false);
    const int worn = SaveData::Skin();
    for (size_t n = 0; n < m_bntItems.size(); ++n) {
        BuyItemButton* button = m_bntItems[n].itemButton.Get();
        if (!button) continue;
        const int num = static_cast<int>(n);
        button->SetData(num, GetPrice(num), m_shopMask[n], num == worn);
        button->UpdateButton();
    }
    SetLabel(m_txtCoinsAmount, std::to_string(SaveData::Coins()));
    SetLabel(m_txtFreeCoins, std::to_string(RemoteData::CoinsPerAds()));
    UpdateNextSkin();
    // The canvas is refreshed too, as a change of balance or skin may concern more than this menu.
    if (CanvasController* canvas = CanvasController::Instance.Get()) canvas->UpdateData();
}

int MenuShop::NextSkin() const {
    int next = -1;
    for (size_t n = 0; n < m_bntItems.size(); ++n) {
        if (n < m_shopMask.size() && m_shopMask[n]) continue;
        const int num = static_cast<int>(n);
        // The strict comparison keeps the lower slot on a tie. With a start price of 100 and a
        // step of 50, slots 0 to 2 cost 50, 100 and 150; if slot 0 is owned, slot 1 is taken and
        // slot 2 does not replace it.
        if (next < 0 || GetPrice(num) < GetPrice(next)) next = num;
    }
    return next;
}

// With 34 coins and a price of 120 this writes "NEXT: " and the name, "34 / 120", and fills about
// 0.28 of the bar. With 150 coins it writes "YOU CAN BUY ", the name and "!", and the amount stops
// at "120 / 120" with a full bar.
void MenuShop::UpdateNextSkin() {
    const int next = NextSkin();
    if (next < 0) {
        SetLabel(m_txtNextSkinName, "EVERY SKIN IS YOURS!");
        SetLabel(m_txtNextSkin, "");
        SetBarFill(m_nextSkinFill, 1.0f);
        return;
    }
    const AssetContainer* assets = AssetContainer::Instance();
    std::string name = assets && static_cast<size_t>(next) < assets->buttonSkins.size()
                           ? assets->buttonSkins[static_cast<size_t>(next)].skinName
                           : "SKIN " + std::to_string(next);
    // The lambda takes an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII letters.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    const int price = GetPrice(next);
    const int balance = std::max(0, SaveData::Coins());
    const bool affordable = balance >= price;
    SetLabel(m_txtNextSkinName, (affordable ? "YOU CAN BUY " : "NEXT: ") + name + (affordable ? "!" : ""));
    SetLabel(m_txtNextSkin, std::to_string(std::min(balance, price)) + " / " + std::to_string(price));
    // A price of 0 counts as a full bar, which also avoids dividing by zero.
    SetBarFill(m_nextSkinFill,
               price > 0 ? static_cast<float>(std::min(balance, price)) / static_cast<float>(price) : 1.0f);
}

// Slot 1 costs the start price and slot 0 one step less: with start 100 and step 50, slot 0 is 50
// and slot 3 is 200.
int MenuShop::GetPrice(int index) {
    // Both terms are held to sane ranges; the sum is still worked out wide and kept to 0..INT_MAX.
    const long long price = static_cast<long long>(RemoteData::SkinPriceStart()) +
                            static_cast<long long>(RemoteData::SkinPriceStep()) * (index - 1LL);
    return static_cast<int>(std::clamp<long long>(price, 0, std::numeric_limits<int>::max()));
}

void MenuShop::OnClickFreeCoins() {
    // The frame of the click is kept so that the callback can tell the toast whether the refusal
    // came in that same frame or later.
    const long long asked = Time::frameCount();
    StartRoutine(AdsNetwork::ShowVideoAds(ShowType::Rewarded, [this, asked](bool watched) {
        if (!watched) {
            UiToast::SayNoReward(Time::frameCount() == asked);
            return;
        }
        // Inside the reward's commit: the labels show the new balance once it is saved.
        SaveData::AddCoins(RemoteData::CoinsPerAds());
        StoreCommit::AfterCommit([this] { UpdateData(); });
    }));
    // Runs without waiting for the video; a reward that arrives later brings its own refresh
    // through AfterCommit.
    UpdateData();
    ClearSelection();
}

void MenuShop::onPurchaseSuccess(const std::string&) {
    Invoke(
        "UpdateData", [this] { UpdateData(); }, 0.1f);
}

void MenuShop::PlayRipple() {
    for (size_t n = 0; n < m_bntItems.size(); ++n) {
        BuyItemButton* button = m_bntItems[n].itemButton.Get();
        if (!button) continue;
        EffectProc* proc = EffectProc::GetProc(&button->gameObject());
        // Start and OnMenuShow both play the ripple, so effects left from an earlier run are
        // dropped before new ones are queued. Slot 3 then waits 0.3 s, grows for 0.1 s and is back
        // to size at 0.5 s.
        proc->ClearEffects();
        proc->Add<Effect>(0.1f * static_cast<float>(n), false);
        proc->Add<FxScale>(1.0f, 1.2f, 0.1f, false);
        proc->Add<FxScale>(1.2f, 1.0f, 0.1f, false);
    }
}

}  // namespace vx
