#include "ui/ShopPicture.h"

#include <algorithm>
#include <fstream>

#include "engine/JsonParse.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/ui/Sprite.h"

namespace vx {
namespace {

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

// Paints `c` over the pixel, blending by the colour's alpha.
void Blend(UiTexture& tex, int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= tex.width() || y >= tex.height()) return;
    uint8_t* p = &tex.mutablePixels()[(static_cast<size_t>(y) * tex.width() + x) * 4];
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    const float rgb[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f * a + p[i] * (1.0f - a) + 0.5f);
    p[3] = static_cast<uint8_t>(std::max<float>(p[3], a * 255.0f + 0.5f));
}

void FillRect(UiTexture& tex, int x0, int y0, int x1, int y1, const Color& c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Blend(tex, x, y, c);
}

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
constexpr BoneInPicture c_bonesInPicture[] = {
    {"head", 40, 77, 83},         {"spine2", 40, 56, 60},       {"hips", 40, 53, 60},
    {"shoulderL", 59.5f, 78, 62}, {"shoulderR", 20.5f, 78, 62}, {"elbowL", 59.5f, 58, 53},
    {"elbowR", 20.5f, 58, 53},    {"upperLegL", 47, 50, 45},    {"upperLegR", 33, 50, 45},
    {"lowerLegL", 47, 30, 47},    {"lowerLegR", 33, 30, 47},
};

// Draws a skin's extra pieces, those behind the body (`behind`) or those in front of it.
void DrawExtras(UiTexture& tex, const Json& extras, bool behind) {
    for (const BoneInPicture& b : c_bonesInPicture) {
        if (!extras.contains(b.bone) || !extras[b.bone].is_array()) continue;
        for (const Json& piece : extras[b.bone]) {
            try {
                const Json size = piece.value("size", Json::array({0.1, 0.1, 0.1}));
                const Json center = piece.value("center", Json::array({0, 0, 0}));
                if ((center[2].get<float>() < -0.05f) != behind) continue;
                const Color color = ParseColor(piece.at("color"));
                const float cx = b.x - center[0].get<float>() * b.scale;
                const float cy = b.y + center[1].get<float>() * b.scale;
                const float w = size[0].get<float>() * b.scale, h = size[1].get<float>() * b.scale;
                if (piece.value("kind", "box") == "sphere") {
                    FillDisc(tex, static_cast<int>(cx), static_cast<int>(cy),
                             std::max(1, static_cast<int>(w * 0.5f)), color);
                } else {
                    FillRect(tex, static_cast<int>(cx - w * 0.5f),
                             static_cast<int>(cy - std::max(h, 1.5f) * 0.5f),
                             static_cast<int>(cx + w * 0.5f + 0.5f),
                             static_cast<int>(cy + std::max(h, 1.5f) * 0.5f + 0.5f), color);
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
    const Json extras = doc.value("extras", Json::object());
    const Color base = BoneColor(colors, "*", Color{0.88f, 0.88f, 0.88f, 1.0f});
    auto tex = std::make_shared<UiTexture>(80, 120);
    tex->SetLabel("skin picture of " + path);
    DrawExtras(*tex, extras, true);
    FillRect(*tex, 28, 8, 38, 30, BoneColor(colors, "lowerLegR", base));
    FillRect(*tex, 42, 8, 52, 30, BoneColor(colors, "lowerLegL", base));
    FillRect(*tex, 28, 30, 38, 50, BoneColor(colors, "upperLegR", base));
    FillRect(*tex, 42, 30, 52, 50, BoneColor(colors, "upperLegL", base));
    FillRect(*tex, 26, 48, 54, 58, BoneColor(colors, "hips", base));
    FillRect(*tex, 26, 58, 54, 78, BoneColor(colors, "spine2", base));
    FillRect(*tex, 16, 58, 25, 78, BoneColor(colors, "shoulderR", base));
    FillRect(*tex, 16, 42, 25, 58, BoneColor(colors, "elbowR", base));
    FillRect(*tex, 55, 58, 64, 78, BoneColor(colors, "shoulderL", base));
    FillRect(*tex, 55, 42, 64, 58, BoneColor(colors, "elbowL", base));
    const Json shapes = doc.value("shapes", Json::object());
    const Color head = BoneColor(colors, "head", base);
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
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::shared_ptr<const Sprite> LoadShopPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string error;
    std::shared_ptr<const Sprite> sprite =
        EndsWith(path, ".json") ? DrawSkinFigure(path, &error)
                                : Sprite::LoadAsset((SceneLoader::ContentRoot() / path).string(), &error);
    if (!sprite) Debug::LogWarning("Shop picture '" + path + "' cannot be read: " + error);
    return sprite;
}

}  // namespace vx
