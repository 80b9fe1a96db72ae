/*
 * Turns an image widget into textured quads appended to a `UiDrawList`, and registers the widget's
 * scene fields. `Populate` picks one of three forms: a generated rounded rectangle, a plain
 * coloured rectangle when there is no sprite texture, or the sprite, sliced or simple. Both the
 * rounded shape and bordered sprites go through `AddNineSlice`, which cuts the frame and the
 * texture area at matching lines. All rounded images share one mask texture, whatever their
 * radius.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/Registry.h"

namespace vx {
namespace {

// The quoted names are the keys scene files use, so changing one breaks scenes that already set
// it.
const bool s_registered =
    Registry::Type<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::m_sprite)
        .Field("imageType", &Image::m_type)  // "type" names the component in scene files
        .Field("shape", &Image::m_shape)
        .Field("cornerRadius", &Image::m_cornerRadius)
        .Field("spriteBorder", &Image::m_spriteBorder)
        .Field("preserveAspect", &Image::m_preserveAspect)
        .Field("fillCenter", &Image::m_fillCenter)
        .Field("pixelsPerUnitMultiplier", &Image::m_pixelsPerUnitMultiplier)
        .Done();

}  // namespace

std::shared_ptr<const UiTexture> Image::RoundedMask() {
    // Built on the first call and then kept, so callers share one texture.
    static std::shared_ptr<const UiTexture> s_mask = [] {
        constexpr int r = c_roundMaskRadius;
        constexpr int size = 2 * r + 2;  // two texels of flat middle
        auto tex = std::make_shared<UiTexture>(size, size);
        tex->SetLabel("rounded rectangle mask");
        auto& px = tex->mutablePixels();
        const float c0 = static_cast<float>(r), c1 = static_cast<float>(size - r);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                // Distance past the nearest corner circle's centre, zero in the flat middle. With
                // r = 32 the mask is 66 wide: texel (0, 0) is about 44.5 away and gets coverage 0,
                // while (0, 33) is 31.5 away and gets 1, so straight edges stay solid.
                const float dx = fx < c0 ? c0 - fx : fx > c1 ? fx - c1 : 0.0f;
                const float dy = fy < c0 ? c0 - fy : fy > c1 ? fy - c1 : 0.0f;
                const float dist = std::sqrt(dx * dx + dy * dy);
                const float coverage = std::clamp(static_cast<float>(r) - dist + 0.5f, 0.0f, 1.0f);
                const size_t at = (static_cast<size_t>(y) * size + static_cast<size_t>(x)) * 4;
                // White everywhere, even where alpha is 0, so the tint alone sets the colour and
                // filtering brings no dark fringe into the rim.
                px[at] = px[at + 1] = px[at + 2] = 255;
                px[at + 3] = static_cast<uint8_t>(std::lround(coverage * 255.0f));
            }
        }
        return tex;
    }();
    return s_mask;
}

void AddNineSlice(UiDrawList& list, const UiFrame& frame, Vec4 border, Vec2 uvMin, Vec2 uvMax, Vec4 uvBorder,
                  const Vec4& color, const std::shared_ptr<const UiTexture>& texture, bool fillCenter) {
    const Vec2 size = frame.size();
    border = glm::max(border, Vec4(0.0f));
    // Borders that do not fit shrink together, as the common model does.
    const float sx = (border.x + border.z) > size.x && size.x > 0 ? size.x / (border.x + border.z) : 1.0f;
    // Each axis shrinks on its own: borders of 24 and 24 in a height of 30 are scaled by 0.625 to
    // 15 each, leaving no middle. `uvBorder` is not scaled, so corners are squeezed rather than
    // cropped.
    const float sy = (border.y + border.w) > size.y && size.y > 0 ? size.y / (border.y + border.w) : 1.0f;
    border.x *= sx;
    border.z *= sx;
    border.y *= sy;
    border.w *= sy;
    const float xs[4] = {frame.min.x, frame.min.x + border.x, frame.max.x - border.z, frame.max.x};
    const float ys[4] = {frame.min.y, frame.min.y + border.y, frame.max.y - border.w, frame.max.y};
    const float us[4] = {uvMin.x, uvMin.x + uvBorder.x, uvMax.x - uvBorder.z, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + uvBorder.y, uvMax.y - uvBorder.w, uvMax.y};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            list.AddQuad(frame, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                         {us[i + 1], vs[j + 1]}, color, texture);
        }
    }
}

void Image::Populate(UiDrawList& list, const UiFrame& frame, float groupAlpha) {
    const Vec4 color = FinalColor(groupAlpha);
    if (m_shape == ImageShape::RoundedRect) {
        const float radius = std::max(0.0f, m_cornerRadius);
        const auto mask = RoundedMask();
        // The cut lies at 32/66 of the mask, so a whole quarter circle is stretched to the
        // requested radius.
        const float edge = static_cast<float>(c_roundMaskRadius) / static_cast<float>(mask->width());
        AddNineSlice(list, frame, Vec4(radius), {0, 0}, {1, 1}, Vec4(edge), color, mask);
        return;
    }
    if (!m_sprite || !m_sprite->texture) {
        list.AddQuad(frame, frame.min, frame.max, {0, 0}, {1, 1}, color, nullptr);
        return;
    }
    const UiTexture& tex = *m_sprite->texture;
    const Vec2 texSize(std::max(1, tex.width()), std::max(1, tex.height()));
    const Vec4 r = m_sprite->rect;
    const Vec2 uvMin = Vec2(r.x, r.y) / texSize;
    const Vec2 uvMax = Vec2(r.x + r.z, r.y + r.w) / texSize;
    // One positive side is enough for `m_spriteBorder` to replace the sprite's border entirely;
    // sides are not merged.
    const Vec4 border =
        glm::any(glm::greaterThan(m_spriteBorder, Vec4(0.0f))) ? m_spriteBorder : m_sprite->border;
    if (m_type == ImageType::Sliced && glm::any(glm::greaterThan(border, Vec4(0.0f)))) {
        // Only the drawn border is divided: 20 sprite pixels at a multiplier of 2 cover 10 units
        // but still sample all 20.
        const float ppu = m_pixelsPerUnitMultiplier > 0 ? m_pixelsPerUnitMultiplier : 1.0f;
        const Vec4 uvBorder = border / Vec4(texSize.x, texSize.y, texSize.x, texSize.y);
        AddNineSlice(list, frame, border / ppu, uvMin, uvMax, uvBorder, color, m_sprite->texture,
                     m_fillCenter);
        return;
    }
    Vec2 min = frame.min, max = frame.max;
    if (m_preserveAspect && r.z > 0 && r.w > 0) {
        const Vec2 size = frame.size();
        const float aspect = r.z / r.w;
        Vec2 fit = size;
        // A 200 x 100 sprite (aspect 2) in a 100 x 100 frame keeps the width and becomes 50 high,
        // centred. The tiny minimum avoids dividing by a zero height.
        if (size.x / std::max(size.y, 1e-6f) > aspect)
            fit.x = size.y * aspect;
        else
            fit.y = size.x / aspect;
        const Vec2 centre = (min + max) * 0.5f;
        min = centre - fit * 0.5f;
        max = centre + fit * 0.5f;
    }
    list.AddQuad(frame, min, max, uvMin, uvMax, color, m_sprite->texture);
}

}  // namespace vx
