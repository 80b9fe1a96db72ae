/*
 * Runs one slot of the skin shop: its pictures and labels, its locked and selected looks, and the
 * click that buys the skin or puts it on. SetButtonSkin and SetData store what the slot stands
 * for, and UpdateButton then turns the stored flags into visible widgets, so it has to be called
 * after SetData for a change to show. A click goes through BuyOrPutOnSkin, whose outcome leads to
 * a refusal message, a not-saved toast or a celebration. Update runs the message's timer and turns
 * the selected figure.
 */
#include "ui/BuyItemButton.h"

#include <algorithm>
#include <cctype>

#include "audio_fx/EffectProc.h"
#include "audio_fx/FxMotion.h"
#include "audio_fx/FxScale.h"
#include "audio_fx/SoundsMan.h"
#include "core/SaveData.h"
#include "core/SkinPurchase.h"
#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/PlayerController.h"
#include "ui/CanvasController.h"
#include "ui/MenuShop.h"
#include "ui/ShopPicture.h"
#include "ui/UiConfetti.h"
#include "ui/UiToast.h"

namespace vx {
namespace {

void Show(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.Get()) go->SetActive(show);
}

void Show(const Ref<Image>& picture, bool show) {
    if (Image* image = picture.Get()) image->SetEnabled(show);
}

void SetLabel(const Ref<Text>& label, std::string text) {
    if (Text* t = label.Get()) t->SetText(std::move(text));
}

// Puts `sprite` on the image; at its own size when `nativeSize` (the image's rectangle takes the
// sprite's pixel size, one pixel a canvas unit).
void SetPicture(Image* image, std::shared_ptr<const Sprite> sprite, bool nativeSize) {
    if (!image) return;
    // The size has to be read before the sprite is moved into SetSprite below, which leaves this
    // pointer empty. A null sprite leaves the rectangle as it is but is still passed on to the
    // image.
    if (nativeSize && sprite)
        if (auto* rect = image->GetComponent<RectTransform>())
            rect->SetSizeDelta(Vec2(sprite->rect.z, sprite->rect.w));
    image->SetSprite(std::move(sprite));
}

Image* PictureOf(const Ref<GameObject>& object) {
    GameObject* go = object.Get();
    return go ? go->GetComponent<Image>() : nullptr;
}

}  // namespace

// Prefers the shop named by the canvas and falls back to the nearest one among the slot's parents.
// The result may still be null, so callers must check it.
MenuShop* BuyItemButton::FindShop() const {
    if (CanvasController* canvas = CanvasController::Instance.Get())
        if (auto* shop = dynamic_cast<MenuShop*>(canvas->m_menuShop.Get())) return shop;
    // A canvas without its shop field set still has the slot under its shop: the purchase must
    // reach the saved mask either way.
    MenuShop* shop = gameObject().GetComponentInParent<MenuShop>();
    if (!shop) Debug::LogWarning("BuyItemButton: no shop for slot " + std::to_string(m_itemNum));
    return shop;
}

// Registration happens as a side effect of initialising this static. The handler is bound by its
// string, so the click can reach OnClickBuyItem without a direct call in this code; the strings
// have to stay in step with whatever refers to them.
static const bool s_registered = Registry::Type<BuyItemButton>("BuyItemButton")
                                     .Field("m_itemNum", &BuyItemButton::m_itemNum)
                                     .Field("m_price", &BuyItemButton::m_price)
                                     .Field("m_txtPrice", &BuyItemButton::m_txtPrice)
                                     .Field("m_txtItemName", &BuyItemButton::m_txtItemName)
                                     .Field("m_itemRoot", &BuyItemButton::m_itemRoot)
                                     .Field("m_selectedFrame", &BuyItemButton::m_selectedFrame)
                                     .Field("m_buttonFrame", &BuyItemButton::m_buttonFrame)
                                     .Field("m_buttonLockedFrame", &BuyItemButton::m_buttonLockedFrame)
                                     .Field("m_priceObj", &BuyItemButton::m_priceObj)
                                     .Field("m_lockIcon", &BuyItemButton::m_lockIcon)
                                     .Field("m_imgItem", &BuyItemButton::m_imgItem)
                                     .Field("m_imgItemMini", &BuyItemButton::m_imgItemMini)
                                     .Field("m_enanledColor", &BuyItemButton::m_enanledColor)
                                     .Field("m_disabledColor", &BuyItemButton::m_disabledColor)
                                     .Field("m_isOpened", &BuyItemButton::m_isOpened)
                                     .Field("m_isButtonSelected", &BuyItemButton::m_isButtonSelected)
                                     .Field("m_item", &BuyItemButton::m_item)
                                     .Field("m_itemButton", &BuyItemButton::m_itemButton)
                                     .Field("m_buttonBuy", &BuyItemButton::m_buttonBuy)
                                     .Field("m_buttonSelect", &BuyItemButton::m_buttonSelect)
                                     .Field("m_scale", &BuyItemButton::m_scale)
                                     .Field("m_txtNeed", &BuyItemButton::m_txtNeed)
                                     .Field("m_needObj", &BuyItemButton::m_needObj)
                                     .Handler("OnClickBuyItem", &BuyItemButton::OnClickBuyItem)
                                     .Done();

// Sets the slot's identity and artwork but not its opened or selected state. The price is only
// stored; UpdateButton writes it, and only for a locked slot. The two figure pictures take their
// sprite's own size, while the button frame keeps the size it has.
void BuyItemButton::SetButtonSkin(int itemNum, int price, const std::string& name,
                                  const std::string& charSkin, const std::string& charSkinMini,
                                  const std::string& buttonSkin) {
    m_itemNum = itemNum;
    m_price = price;
    SetPicture(m_buttonFrame.Get(), LoadShopPicture(buttonSkin), false);
    SetPicture(PictureOf(m_imgItem), LoadShopPicture(charSkin), true);
    SetPicture(PictureOf(m_imgItemMini), LoadShopPicture(charSkinMini), true);
    SetLabel(m_txtItemName, name);
}

// The first two arguments are ignored: the item number and price stay as SetButtonSkin left them.
// Nothing on screen changes until UpdateButton.
void BuyItemButton::SetData(int, int, bool isOpened, bool isSelected) {
    m_isOpened = isOpened;
    m_isButtonSelected = isSelected;
}

void BuyItemButton::UpdateButton() {
    Show(m_buttonLockedFrame, !m_isOpened);
    Show(m_priceObj, !m_isOpened);
    Show(m_lockIcon, !m_isOpened);
    if (!m_isOpened) {
        SetLabel(m_txtPrice, std::to_string(m_price));
        // Having exactly the price is enough: 100 coins against a price of 100 gives the enabled
        // colour, 99 the disabled one. The colour is refreshed only here, so a change in coins
        // shows at the next UpdateButton.
        if (Image* lock = PictureOf(m_lockIcon))
            lock->SetColor(SaveData::Coins() >= m_price ? m_enanledColor : m_disabledColor);
    }
    Show(m_selectedFrame, m_isButtonSelected);
    // Undoes the turn that Update has built up. A slot that is still selected is left alone, so
    // that refreshing the shop does not make its figure jump back.
    if (!m_isButtonSelected)
        if (GameObject* root = m_itemRoot.Get())
            root->transform().SetLocalEulerAngles(Vec3(0.0f, c_restYaw, 0.0f));
}

// Handles both buying and putting on; m_isOpened is passed along so that BuyOrPutOnSkin can tell
// them apart.
void BuyItemButton::OnClickBuyItem() {
    // The purchase is one commit; the shop's owned flags and the figure's skin change only once
    // it has gone through, so that a failed write never leaves a skin owned in memory alone.
    MenuShop* shop = FindShop();
    // Without a shop the flags go in as an empty list, and the callback below then skips the shop
    // but still changes the player's skin.
    const std::vector<bool> owned = shop ? shop->OwnedFlags() : std::vector<bool>();
    const int skin = m_itemNum;
    const SkinPurchase result =
        BuyOrPutOnSkin(skin, m_price, m_isOpened, owned, [shop, skin](const std::vector<bool>& after) {
            if (shop) shop->SetOwnedFlags(after);
            if (PlayerController* player = PlayerController::Instance.Get()) player->SetSkin(skin);
        });
    switch (result.outcome) {
        case SkinPurchaseOutcome::TooPoor:
            // Leaves before UpdateData, since a refusal for lack of coins has changed nothing the
            // shop shows.
            SayNeed(result.missing);
            return;
        case SkinPurchaseOutcome::NotSaved:
            // The sound depends on what SayNotSaved returns, so it is not played when that call
            // answers false.
            if (UiToast::SayNotSaved(UiToast::c_notSavedTryAgain)) SoundsMan::Play("denied", 0.0f);
            break;
        case SkinPurchaseOutcome::Bought:
        case SkinPurchaseOutcome::PutOn:
            break;
    }
    // Also reached after a failed save, so the slots are refreshed from the shop's flags whatever
    // the outcome was.
    if (shop) shop->UpdateData();
    if (result.outcome == SkinPurchaseOutcome::Bought) Celebrate();
}

void BuyItemButton::SayNeed(int missing) {
    SoundsMan::Play("denied", 0.0f);
    if (Text* need = m_txtNeed.Get()) need->SetText("need " + std::to_string(missing) + " more");
    if (GameObject* holder = NeedHolder()) {
        holder->SetActive(true);
        // Set anew at each refusal, so clicking again while the message is up extends it instead
        // of letting the first timer hide it. Update does the hiding.
        m_needLeft = c_needSeconds;
    }
    GameObject* price = m_priceObj.Get();
    if (!price) return;
    // The resting position is read only at the first refusal. Reading it at every click would take
    // a half-shaken position as the rest, and the price would drift with repeated clicks.
    if (!m_hasPriceRest) {
        m_priceRest = price->transform().localPosition();
        m_hasPriceRest = true;
    }
    // A quick shake, side to side, that ends where it began.
    price->transform().SetLocalPosition(m_priceRest);
    EffectProc* proc = EffectProc::GetProc(price);
    // Drops the steps left over from an earlier shake, which would otherwise add to the new ones
    // and spoil their zero sum.
    proc->ClearEffects();
    // The offsets add up to zero: starting from rest the price stands at 24, -24, 24, -16 and
    // finally 0. Any change to one step must be balanced by the others.
    for (float dx : {24.0f, -48.0f, 48.0f, -40.0f, 16.0f})
        proc->Add<FxMove>(Vec3(dx, 0.0f, 0.0f), 0.05f, false);
}

// Without a separate holder object the label's own object is shown and hidden. SayNeed and Update
// both ask here, so they act on the same one.
GameObject* BuyItemButton::NeedHolder() const {
    if (GameObject* holder = m_needObj.Get()) return holder;
    Text* need = m_txtNeed.Get();
    return need ? &need->gameObject() : nullptr;
}

void BuyItemButton::Celebrate() {
    SoundsMan::Play("purchase", 0.0f);
    GameObject& slot = gameObject();
    EffectProc* proc = EffectProc::GetProc(&slot);
    // A pulse still running from before is dropped first; the two new scales go from 1 to 1.25 and
    // back, so the slot ends at its normal size.
    proc->ClearEffects();
    proc->Add<FxScale>(1.0f, 1.25f, 0.12f, false);
    proc->Add<FxScale>(1.25f, 1.0f, 0.18f, false);
    if (UiConfetti* confetti = UiConfetti::Instance.Get()) confetti->BurstOver(slot, 26);
    std::string name = m_txtItemName ? m_txtItemName->text() : std::string();
    // The character goes in as unsigned because toupper is undefined for negative values, which
    // bytes of non-ASCII text can be. A label "Ninja" leads to "NINJA UNLOCKED!"; an empty or
    // absent label gets the general wording.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    UiToast::Say(name.empty() ? "NEW SKIN UNLOCKED!" : name + " UNLOCKED!");
}

// The message timer comes before the selection test, because a slot that was too dear is usually
// not the selected one and its message must still go away. It counts unscaled time, so slowing or
// stopping the game clock does not hold the message up.
void BuyItemButton::Update() {
    if (m_needLeft > 0) {
        m_needLeft -= Time::unscaledDeltaTime();
        if (m_needLeft <= 0)
            if (GameObject* holder = NeedHolder()) holder->SetActive(false);
    }
    if (!m_isButtonSelected) return;
    if (GameObject* root = m_itemRoot.Get()) {
        Transform& t = root->transform();
        // Adds a fixed step to the current rotation each frame, so the turn continues from
        // wherever the figure stands.
        t.SetLocalRotation(t.localRotation() * math::AngleAxis(c_turnPerFrame, Vec3(0.0f, 1.0f, 0.0f)));
    }
}

}  // namespace vx
