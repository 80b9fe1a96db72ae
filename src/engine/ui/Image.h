#pragma once
// A picture widget: a sprite (a picture from content/ui/) or, without one, a plain colour, tinted
// by `color`. `type` Sliced draws the sprite as nine slices (corners keep their size, edges and
// middle stretch) using the sprite's border, or `spriteBorder` when that is given. `shape`
// RoundedRect draws a rounded rectangle of `cornerRadius` canvas units generated in code, so
// that menus look finished without any art; it takes the sprite's place.

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace vx {

enum class ImageType { Simple = 0, Sliced = 1 };
enum class ImageShape { Sprite = 0, RoundedRect = 1 };

class Image : public Graphic {
public:
    const std::shared_ptr<const Sprite>& sprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { m_sprite = std::move(sprite); }

    void Populate(UiDrawList& list, const UiFrame& frame, float groupAlpha) override;

    /// The shared mask of the rounded shape: a circle of `c_roundMaskRadius` pixels cut into
    /// nine slices.
    static std::shared_ptr<const UiTexture> RoundedMask();
    static constexpr int c_roundMaskRadius = 32;

    std::shared_ptr<const Sprite> m_sprite;
    ImageType m_type = ImageType::Simple;
    ImageShape m_shape = ImageShape::Sprite;
    float m_cornerRadius = 24.0f;
    /// Left, bottom, right, top in sprite pixels; all zero: the sprite's own border.
    Vec4 m_spriteBorder{0.0f};
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
    float m_pixelsPerUnitMultiplier = 1.0f;
};

/// Draws a nine-slice of `frame`'s rectangle: `border` in own-space units (left, bottom, right,
/// top; shrunk evenly when the rectangle is smaller), `uvBorder` the same edges in texture
/// coordinates inside `uvMin`..`uvMax`.
void AddNineSlice(UiDrawList& list, const UiFrame& frame, Vec4 border, Vec2 uvMin, Vec2 uvMax, Vec4 uvBorder,
                  const Vec4& color, const std::shared_ptr<const UiTexture>& texture, bool fillCenter = true);

}  // namespace vx
