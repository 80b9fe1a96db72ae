#pragma once
// What the effect kinds need of the UI widgets and of the renderer, in one place: the colour of a
// UI graphic (image or text), the alpha of a group-opacity widget and the text of a label (the
// widget kit's Graphic, CanvasGroup and Text), the main colour and named float parameters of a
// material, and the sprite of a sprite renderer.
//
// The kinds call only the functions below. Materials with float parameters and sprite renderers
// are what the small interfaces here describe; whatever draws them implements the interface.

#include <memory>
#include <string>

#include "engine/MathUtil.h"

namespace vx {

class GameObject;

/// A material: its main colour and its float shader parameters by name.
class IMaterialTarget {
public:
    virtual ~IMaterialTarget() = default;
    virtual Color color() const = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual float GetFloat(const std::string& name) const = 0;
    virtual void SetFloat(const std::string& name, float value) = 0;
};

/// A texture a sprite can be cut from (pixels).
class ITextureAsset {
public:
    virtual ~ITextureAsset() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

/// The rectangle of a sprite on its texture, in pixels from the bottom left.
struct SpriteRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SpriteRect&) const = default;
};

/// A sprite renderer: the rectangle of its current sprite, and a way to give it a new one.
class ISpriteTarget {
public:
    virtual ~ISpriteTarget() = default;
    /// False while it shows no sprite.
    virtual bool HasSprite() const = 0;
    virtual SpriteRect spriteRect() const = 0;
    /// Shows a new sprite cut from `texture` at `rect`, pivot in 0 … 1 of the rectangle.
    virtual void SetSprite(std::shared_ptr<const ITextureAsset> texture, const SpriteRect& rect,
                           const Vec2& pivot) = 0;
};

/// References the kinds hold. Materials and textures are shared assets; the renderer reference
/// goes absent when its owner lets it go.
using MaterialRef = std::shared_ptr<IMaterialTarget>;
using TextureRef = std::shared_ptr<const ITextureAsset>;
using SpriteRendererRef = std::weak_ptr<ISpriteTarget>;

namespace fx_targets {

/// Sets the alpha of the object's UI graphic, keeping its red, green and blue. False if the
/// object has no UI graphic.
bool SetGraphicAlpha(GameObject& object, float alpha);
/// Sets the alpha of the object's group-opacity widget. False if it has none.
bool SetGroupAlpha(GameObject& object, float alpha);
/// Sets the text of the object's text label. False if it has none.
bool SetLabelText(GameObject& object, const std::string& text);
/// Material writes; nothing for an absent material.
void SetMaterialColor(const MaterialRef& material, const Color& color);
void SetMaterialFloat(const MaterialRef& material, const std::string& name, float value);
/// Gives the renderer a sprite cut from `texture` with its current sprite's rectangle and the
/// pivot at the centre. False (nothing changed) if the renderer is gone or has no sprite, or the
/// texture is absent.
bool ReplaceSpriteTexture(const SpriteRendererRef& renderer, const TextureRef& texture);

}  // namespace fx_targets
}  // namespace vx
