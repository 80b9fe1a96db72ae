#include "ui/BuyItemButton.h"

#include <algorithm>
#include <fstream>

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

void FillRect(UiTexture& tex, int x0, int y0, int x1, int y1, const Color& c) {
    auto& px = tex.mutablePixels();
    for (int y = std::max(0, y0); y < std::min(tex.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(tex.width(), x1); ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * tex.width() + x) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = 255;
        }
}

void FillDisc(UiTexture& tex, int cx, int cy, int r, const Color& c) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) FillRect(tex, x, y, x + 1, y + 1, c);
}

// A small standing figure (64 x 96 pixels, rows bottom to top) in the colours of a figure skin
// file: legs, pelvis, body, arms and head, each in its bone's colour.
std::shared_ptr<const Sprite> DrawSkinFigure(const std::string& path, std::string* error) {
    std::ifstream in(SceneLoader::ContentRoot() / path, std::ios::binary);
    if (!in) {
        *error = "cannot open the file";
        return nullptr;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Json doc = ParseJson(text).value_or(Json());
    if (!doc.is_object()) {
        *error = "not a JSON object";
        return nullptr;
    }
    const Json colors = doc.value("colors", Json::object());
    const Color base = BoneColor(colors, "*", Color{0.88f, 0.88f, 0.88f, 1.0f});
    auto tex = std::make_shared<UiTexture>(64, 96);
    tex->SetLabel("skin picture of " + path);
    FillRect(*tex, 20, 4, 30, 26, BoneColor(colors, "lowerLegR", base));
    FillRect(*tex, 34, 4, 44, 26, BoneColor(colors, "lowerLegL", base));
    FillRect(*tex, 20, 26, 30, 46, BoneColor(colors, "upperLegR", base));
    FillRect(*tex, 34, 26, 44, 46, BoneColor(colors, "upperLegL", base));
    FillRect(*tex, 18, 44, 46, 54, BoneColor(colors, "hips", base));
    FillRect(*tex, 18, 54, 46, 74, BoneColor(colors, "spine2", base));
    FillRect(*tex, 8, 54, 17, 74, BoneColor(colors, "shoulderR", base));
    FillRect(*tex, 8, 38, 17, 54, BoneColor(colors, "elbowR", base));
    FillRect(*tex, 47, 54, 56, 74, BoneColor(colors, "shoulderL", base));
    FillRect(*tex, 47, 38, 56, 54, BoneColor(colors, "elbowL", base));
    FillDisc(*tex, 32, 84, 10, BoneColor(colors, "head", base));
    tex->Touch();
    return Sprite::FromTexture(std::move(tex));
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::shared_ptr<const Sprite> BuyItemButton::LoadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string error;
    std::shared_ptr<const Sprite> sprite =
        EndsWith(path, ".json") ? DrawSkinFigure(path, &error)
                                : Sprite::LoadAsset((SceneLoader::ContentRoot() / path).string(), &error);
    if (!sprite) Debug::LogWarning("Shop picture '" + path + "' cannot be read: " + error);
    return sprite;
}

MenuShop* BuyItemButton::FindShop() const {
    if (CanvasController* canvas = CanvasController::Instance.Get())
        if (auto* shop = dynamic_cast<MenuShop*>(canvas->m_menuShop.Get())) return shop;
    // A canvas without its shop field set still has the slot under its shop: the purchase must
    // reach the saved mask either way.
    MenuShop* shop = gameObject().GetComponentInParent<MenuShop>();
    if (!shop) Debug::LogWarning("BuyItemButton: no shop for slot " + std::to_string(m_itemNum));
    return shop;
}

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
                                     .Handler("OnClickBuyItem", &BuyItemButton::OnClickBuyItem)
                                     .Done();

void BuyItemButton::SetButtonSkin(int itemNum, int price, const std::string& name,
                                  const std::string& charSkin, const std::string& charSkinMini,
                                  const std::string& buttonSkin) {
    m_itemNum = itemNum;
    m_price = price;
    SetPicture(m_buttonFrame.Get(), LoadPicture(buttonSkin), false);
    SetPicture(PictureOf(m_imgItem), LoadPicture(charSkin), true);
    SetPicture(PictureOf(m_imgItemMini), LoadPicture(charSkinMini), true);
    SetLabel(m_txtItemName, name);
}

void BuyItemButton::SetData(int, int, bool isOpened, bool isSelected) {
    m_isOpened = isOpened;
    m_isButtonSelected = isSelected;
}

void BuyItemButton::UpdateButton() {
    Show(m_buttonLockedFrame, !m_isOpened);
    Show(m_priceObj, !m_isOpened);
    Show(m_lockIcon, !m_isOpened);
    if (!m_isOpened) {
        SetLabel(m_txtPrice, "$" + std::to_string(m_price));
        if (Image* lock = PictureOf(m_lockIcon))
            lock->SetColor(SaveData::Coins() >= m_price ? m_enanledColor : m_disabledColor);
    }
    Show(m_selectedFrame, m_isButtonSelected);
    if (!m_isButtonSelected)
        if (GameObject* root = m_itemRoot.Get())
            root->transform().SetLocalEulerAngles(Vec3(0.0f, c_restYaw, 0.0f));
}

void BuyItemButton::OnClickBuyItem() {
    // One purchase is one commit: paid, owned and worn all together, or (killed half way) none.
    StoreTransaction purchase(Services::Get<KeyValueStore>());
    if (!m_isOpened) {
        const int coins = SaveData::Coins();
        if (coins < m_price) return;
        SaveData::SetCoins(coins - m_price);
        Debug::Log("BUY #" + std::to_string(m_itemNum));
    }
    MenuShop* shop = FindShop();
    if (shop) shop->SetShopMask(m_itemNum);
    if (PlayerController* player = PlayerController::Instance.Get()) player->SetSkin(m_itemNum);
    SaveData::SetSkin(m_itemNum);
    purchase.Commit();
    if (shop) shop->UpdateData();
}

void BuyItemButton::Update() {
    if (!m_isButtonSelected) return;
    if (GameObject* root = m_itemRoot.Get()) {
        Transform& t = root->transform();
        t.SetLocalRotation(t.localRotation() * math::AngleAxis(c_turnPerFrame, Vec3(0.0f, 1.0f, 0.0f)));
    }
}

}  // namespace vx
