/*
 * Runs one shop slot: loads or draws its pictures, shows its owned and worn flags, and turns a tap
 * into a purchase or a change of skin. SetButtonSkin() and SetData() prepare the slot, and
 * UpdateButton() has to follow them, since it puts the price and the flags on screen.
 * OnClickBuyItem() pays, marks and wears the skin inside one store transaction, then has the shop
 * refresh its slots. Update() ends the "need" message and turns the worn picture. The free
 * functions paint a figure pixel by pixel when a picture path names a JSON file.
 */
#include "ui/BuyItemButton.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "audio_fx/EffectProc.h"
#include "audio_fx/FxMotion.h"
#include "audio_fx/FxScale.h"
#include "audio_fx/SoundsMan.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/JsonParse.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/PlayerController.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"
#include "ui/CanvasController.h"
#include "ui/MenuShop.h"
#include "ui/UiConfetti.h"
#include "ui/UiToast.h"

namespace vx {
namespace {

void Show(const Ref<GameObject>& object, bool show) {
    if (GameObject* go = object.Get()) go->SetActive(show);
}

// Switches only the image component; its object stays active, unlike in the overload above.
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
    // Done before `sprite` is moved away below. A null sprite leaves the rectangle as it was but
    // is still passed on to the image.
    if (nativeSize && sprite)
        if (auto* rect = image->GetComponent<RectTransform>())
            rect->SetSizeDelta(Vec2(sprite->rect.z, sprite->rect.w));
    image->SetSprite(std::move(sprite));
}

Image* PictureOf(const Ref<GameObject>& object) {
    GameObject* go = object.Get();
    return go ? go->GetComponent<Image>() : nullptr;
}

// The skin colour of `bone`: the skin's own entry for it, else its "*" colour, else `fallback`.
Color BoneColor(const Json& colors, const char* bone, const Color& fallback) {
    // A key that is present but does not parse ends the search at `fallback` instead of moving on
    // to "*". DrawSkinFigure() passes its "*" colour as the fallback, so a bad bone entry still
    // ends up with that one.
    for (const char* key : {bone, "*"}) {
        if (!colors.contains(key)) continue;
        try {
            return ParseColor(colors[key]);
        } catch (const std::exception&) {
            return fallback;
        }
    }
    return fallback;
}

// Paints `c` over the pixel, blending by the colour's alpha.
void Blend(UiTexture& tex, int x, int y, const Color& c) {
    // Pixels outside the picture are dropped here, so the shapes below may hang over an edge
    // without clipping themselves.
    if (x < 0 || y < 0 || x >= tex.width() || y >= tex.height()) return;
    // Four bytes a pixel, row after row: in a picture 80 wide, pixel (2, 1) starts at byte (80 +
    // 2) * 4 = 328.
    uint8_t* p = &tex.mutablePixels()[(static_cast<size_t>(y) * tex.width() + x) * 4];
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    const float rgb[3] = {c.r, c.g, c.b};
    // The added 0.5 rounds, since the cast cuts off the fraction. A channel of 1.0 at alpha 0.5
    // over a byte of 100 gives 127.5 + 50 + 0.5 = 178.
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f * a + p[i] * (1.0f - a) + 0.5f);
    // Alpha keeps the larger of the two values, so a half-transparent piece over a solid body (128
    // against 255) leaves the body solid.
    p[3] = static_cast<uint8_t>(std::max<float>(p[3], a * 255.0f + 0.5f));
}

// The right and top edges are exclusive: 28 to 38 paints ten columns, and neighbouring rectangles
// can share a bound without painting a pixel twice. Nothing is painted when x1 <= x0 or y1 <= y0.
void FillRect(UiTexture& tex, int x0, int y0, int x1, int y1, const Color& c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Blend(tex, x, y, c);
}

// The edges are inclusive here, so radius 10 covers 21 pixels across, and radius 1 is a cross of
// five.
void FillDisc(UiTexture& tex, int cx, int cy, int r, const Color& c) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Blend(tex, x, y, c);
}

// Where a bone's origin is drawn in the skin picture (pixels from the bottom left) and how many
// pixels a metre of it takes; the figure faces the viewer, so its left (+X) is on the right.
struct BoneInPicture {
    const char* bone;
    float x, y, scale;
};
// DrawExtras() walks this table in order, so pieces of a later bone cover those of an earlier one.
// Extras under a bone name that is not listed are left out of the picture.
constexpr BoneInPicture c_bonesInPicture[] = {
    {"head", 40, 77, 83},      {"spine2", 40, 56, 60},    {"hips", 40, 53, 60},
    {"shoulderL", 59.5f, 78, 62}, {"shoulderR", 20.5f, 78, 62}, {"elbowL", 59.5f, 58, 53},
    {"elbowR", 20.5f, 58, 53}, {"upperLegL", 47, 50, 45}, {"upperLegR", 33, 50, 45},
    {"lowerLegL", 47, 30, 47}, {"lowerLegR", 33, 30, 47},
};

// Draws a skin's extra pieces, those behind the body (`behind`) or those in front of it.
void DrawExtras(UiTexture& tex, const Json& extras, bool behind) {
    for (const BoneInPicture& b : c_bonesInPicture) {
        if (!extras.contains(b.bone) || !extras[b.bone].is_array()) continue;
        for (const Json& piece : extras[b.bone]) {
            try {
                const Json size = piece.value("size", Json::array({0.1, 0.1, 0.1}));
                const Json center = piece.value("center", Json::array({0, 0, 0}));
                // The two passes use opposite sides of one test, so a piece is drawn in exactly
                // one of them. A centre at z = -0.1 goes behind the body; z = 0, the default, goes
                // in front.
                if ((center[2].get<float>() < -0.05f) != behind) continue;
                const Color color = ParseColor(piece.at("color"));
                const float cx = b.x - center[0].get<float>() * b.scale;
                // Heights count up from the bone's origin: a head piece centred 0.1 m up lands at
                // 77 + 0.1 * 83 = 85.3.
                const float cy = b.y + center[1].get<float>() * b.scale;
                const float w = size[0].get<float>() * b.scale, h = size[1].get<float>() * b.scale;
                if (piece.value("kind", "box") == "sphere") {
                    // A sphere takes its radius from the width alone, and at least 1, so that a
                    // tiny one still shows.
                    FillDisc(tex, static_cast<int>(cx), static_cast<int>(cy), std::max(1, static_cast<int>(w * 0.5f)),
                             color);
                } else {
                    // The height is at least 1.5 pixels, so a flat piece does not vanish between
                    // rows. At cy = 80 a piece 0.6 high runs from int(79.25) = 79 to int(81.25) =
                    // 81, which paints rows 79 and 80.
                    FillRect(tex, static_cast<int>(cx - w * 0.5f), static_cast<int>(cy - std::max(h, 1.5f) * 0.5f),
                             static_cast<int>(cx + w * 0.5f + 0.5f), static_cast<int>(cy + std::max(h, 1.5f) * 0.5f + 0.5f),
                             color);
                }
            } catch (const std::exception&) {
                // A piece the figure builder refuses is reported there; the picture leaves it out.
            }
        }
    }
}

// A small standing figure (80 x 120 pixels, rows bottom to top) in the colours of a figure skin
// file: legs, pelvis, body, arms and head, each in its bone's colour, with the skin's extra
// pieces (hats, helmets, boots, packs) drawn roughly where they sit.
std::shared_ptr<const Sprite> DrawSkinFigure(const std::string& path, std::string* error) {
    // Returns null with `error` filled in when the file cannot be opened or is not a JSON object;
    // LoadPicture() logs that text.
    std::ifstream in(SceneLoader::ContentRoot() / path, std::ios::binary);
    if (!in) {
        *error = "cannot open the file";
        return nullptr;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Text that does not parse becomes a null value, so broken JSON and a top-level array are both
    // refused by the same check.
    const Json doc = ParseJson(text).value_or(Json());
    if (!doc.is_object()) {
        *error = "not a JSON object";
        return nullptr;
    }
    const Json colors = doc.value("colors", Json::object());
    const Json extras = doc.value("extras", Json::object());
    // The skin's "*" colour, or light grey when it has none; each body part below falls back to
    // it.
    const Color base = BoneColor(colors, "*", Color{0.88f, 0.88f, 0.88f, 1.0f});
    auto tex = std::make_shared<UiTexture>(80, 120);
    tex->SetLabel("skin picture of " + path);
    // There is no depth test, so the painting order decides what covers what: rear pieces, then
    // the body, then the front pieces at the end.
    DrawExtras(*tex, extras, true);
    FillRect(*tex, 28, 8, 38, 30, BoneColor(colors, "lowerLegR", base));
    FillRect(*tex, 42, 8, 52, 30, BoneColor(colors, "lowerLegL", base));
    FillRect(*tex, 28, 30, 38, 50, BoneColor(colors, "upperLegR", base));
    FillRect(*tex, 42, 30, 52, 50, BoneColor(colors, "upperLegL", base));
    // Starts two rows below the leg tops at 50, which covers the joints and closes the gap between
    // the legs (columns 38 to 41) there.
    FillRect(*tex, 26, 48, 54, 58, BoneColor(colors, "hips", base));
    FillRect(*tex, 26, 58, 54, 78, BoneColor(colors, "spine2", base));
    FillRect(*tex, 16, 58, 25, 78, BoneColor(colors, "shoulderR", base));
    FillRect(*tex, 16, 42, 25, 58, BoneColor(colors, "elbowR", base));
    FillRect(*tex, 55, 58, 64, 78, BoneColor(colors, "shoulderL", base));
    FillRect(*tex, 55, 42, 64, 58, BoneColor(colors, "elbowL", base));
    const Json shapes = doc.value("shapes", Json::object());
    const Color head = BoneColor(colors, "head", base);
    // A head shape of another kind, or with no kind given, gets the box; a skin without a head
    // shape gets the disc. Both fill the same square: columns 30 to 50, rows 78 to 98.
    if (shapes.contains("head") && shapes["head"].value("kind", "") != "sphere") {
        FillRect(*tex, 30, 78, 51, 99, head);  // a boxy or round-topped head
    } else {
        FillDisc(*tex, 40, 88, 10, head);
    }
    DrawExtras(*tex, extras, false);
    tex->Touch();
    return Sprite::FromTexture(std::move(tex));
}

bool EndsWith(const std::string& text, std::string_view end) {
    // The length is compared first, because the unsigned subtraction would wrap round for a text
    // shorter than `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The ending picks the reader, and the match is case-sensitive: ".json" is drawn as a figure,
// everything else is loaded as a picture file. An empty path means no picture and returns null
// without a warning.
std::shared_ptr<const Sprite> BuyItemButton::LoadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string error;
    std::shared_ptr<const Sprite> sprite =
        EndsWith(path, ".json") ? DrawSkinFigure(path, &error)
                                : Sprite::LoadAsset((SceneLoader::ContentRoot() / path).string(), &error);
    if (!sprite) Debug::LogWarning("Shop picture '" + path + "' cannot be read: " + error);
    return sprite;
}

// Looks at the canvas's shop field first and then up the slot's parents. The result can be null,
// after a warning, so a caller has to check it.
MenuShop* BuyItemButton::FindShop() const {
    if (CanvasController* canvas = CanvasController::Instance.Get())
        if (auto* shop = dynamic_cast<MenuShop*>(canvas->m_menuShop.Get())) return shop;
    // A canvas without its shop field set still has the slot under its shop: the purchase must
    // reach the saved mask either way.
    MenuShop* shop = gameObject().GetComponentInParent<MenuShop>();
    if (!shop) Debug::LogWarning("BuyItemButton: no shop for slot " + std::to_string(m_itemNum));
    return shop;
}

// Registration happens during static initialisation. The strings are the registered names, odd
// spellings included, so renaming a member is no reason to change its string.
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

void BuyItemButton::SetButtonSkin(int itemNum, int price, const std::string& name,
                                  const std::string& charSkin, const std::string& charSkinMini,
                                  const std::string& buttonSkin) {
    m_itemNum = itemNum;
    m_price = price;
    // The background keeps the rectangle it has in the scene, while the two skin pictures are
    // resized to their sprites. The new price reaches its label only in UpdateButton().
    SetPicture(m_buttonFrame.Get(), LoadPicture(buttonSkin), false);
    SetPicture(PictureOf(m_imgItem), LoadPicture(charSkin), true);
    SetPicture(PictureOf(m_imgItemMini), LoadPicture(charSkinMini), true);
    SetLabel(m_txtItemName, name);
}

// Update() reads the worn flag directly, so turning starts or stops with this call, while frames,
// price and lock wait for UpdateButton().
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
        // The tint reflects the balance at this moment, so a change in coins shows only after
        // another call.
        if (Image* lock = PictureOf(m_lockIcon))
            lock->SetColor(SaveData::Coins() >= m_price ? m_enanledColor : m_disabledColor);
    }
    Show(m_selectedFrame, m_isButtonSelected);
    // Update() stops turning a skin at whatever angle it had reached, so a slot no longer worn is
    // put back to its resting pose. A worn one is left alone, or each refresh would jerk its turn
    // back.
    if (!m_isButtonSelected)
        if (GameObject* root = m_itemRoot.Get())
            root->transform().SetLocalEulerAngles(Vec3(0.0f, c_restYaw, 0.0f));
}

void BuyItemButton::OnClickBuyItem() {
    // One purchase is one commit: paid, owned and worn all together, or (killed half way) none.
    StoreTransaction purchase(Services::Get<KeyValueStore>());
    bool bought = false;
    if (!m_isOpened) {
        const int coins = SaveData::Coins();
        // An exact balance is enough. With 100 coins and a price of 120 the slot says "need 20
        // more" and returns before anything has been written.
        if (coins < m_price) {
            SayNeed(m_price - coins);
            return;
        }
        SaveData::SetCoins(coins - m_price);
        Debug::Log("BUY #" + std::to_string(m_itemNum));
        // Remembered separately, because the shop's refresh below can change m_isOpened before the
        // celebration is decided.
        bought = true;
    }
    MenuShop* shop = FindShop();
    // Runs for a skin already owned too, not just after a purchase.
    if (shop) shop->SetShopMask(m_itemNum);
    if (PlayerController* player = PlayerController::Instance.Get()) player->SetSkin(m_itemNum);
    SaveData::SetSkin(m_itemNum);
    // Comes after the last write of the purchase and before the refresh, so the slots are redrawn
    // from the finished state. This slot's own flags are not set here; they arrive through
    // SetData().
    purchase.Commit();
    if (shop) shop->UpdateData();
    if (bought) Celebrate();
}

void BuyItemButton::SayNeed(int missing) {
    SoundsMan::Play("denied", 0.0f);
    if (Text* need = m_txtNeed.Get()) need->SetText("need " + std::to_string(missing) + " more");
    if (GameObject* holder = NeedHolder()) {
        holder->SetActive(true);
        // Another refused tap starts the full time again. Without a holder there is nothing to
        // hide later, so the countdown is not started.
        m_needLeft = c_needSeconds;
    }
    GameObject* price = m_priceObj.Get();
    if (!price) return;
    // The resting place is read only once, before the first shake. Reading it again on a tap in
    // mid-shake would take a shifted position as the rest, and the price would creep sideways.
    if (!m_hasPriceRest) {
        m_priceRest = price->transform().localPosition();
        m_hasPriceRest = true;
    }
    // A quick shake, side to side, that ends where it began.
    price->transform().SetLocalPosition(m_priceRest);
    EffectProc* proc = EffectProc::GetProc(price);
    // Drops what is left of an earlier shake, whose remaining moves would add to the new ones and
    // spoil their sum.
    proc->ClearEffects();
    // The moves are relative and must add up to zero: the price stands at 24, -24, 24, -16 and
    // finally 0 from its rest.
    for (float dx : {24.0f, -48.0f, 48.0f, -40.0f, 16.0f})
        proc->Add<FxMove>(Vec3(dx, 0.0f, 0.0f), 0.05f, false);
}

// SayNeed() and Update() both ask here, so the object that was shown is also the one that gets
// hidden. Null when neither the holder nor the label is set.
GameObject* BuyItemButton::NeedHolder() const {
    if (GameObject* holder = m_needObj.Get()) return holder;
    Text* need = m_txtNeed.Get();
    return need ? &need->gameObject() : nullptr;
}

void BuyItemButton::Celebrate() {
    SoundsMan::Play("purchase", 0.0f);
    GameObject& slot = gameObject();
    EffectProc* proc = EffectProc::GetProc(&slot);
    proc->ClearEffects();
    // The second step starts from the first one's end and finishes at 1.0, so the slot is left at
    // its normal size.
    proc->Add<FxScale>(1.0f, 1.25f, 0.12f, false);
    proc->Add<FxScale>(1.25f, 1.0f, 0.18f, false);
    if (UiConfetti* confetti = UiConfetti::Instance.Get()) confetti->BurstOver(slot, 26);
    std::string name = m_txtItemName ? m_txtItemName->text() : std::string();
    // The parameter is an unsigned char because std::toupper is undefined for negative values,
    // which a plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    UiToast::Say(name.empty() ? "NEW SKIN UNLOCKED!" : name + " UNLOCKED!");
}

void BuyItemButton::Update() {
    // Once the time has run out this block is skipped, so the holder is hidden once for each
    // message. The unscaled delta keeps the wait independent of the game's time scale.
    if (m_needLeft > 0) {
        m_needLeft -= Time::unscaledDeltaTime();
        if (m_needLeft <= 0)
            if (GameObject* holder = NeedHolder()) holder->SetActive(false);
    }
    if (!m_isButtonSelected) return;
    if (GameObject* root = m_itemRoot.Get()) {
        Transform& t = root->transform();
        // Multiplying on the right turns the picture about its own axis. The step is per frame,
        // not per second: a full turn takes 360 frames, or 6 s at 60 frames a second.
        t.SetLocalRotation(t.localRotation() * math::AngleAxis(c_turnPerFrame, Vec3(0.0f, 1.0f, 0.0f)));
    }
}

}  // namespace vx
