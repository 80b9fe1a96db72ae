#pragma once
// What the effect kinds need of the UI widgets and of the renderer, in one place: the colour of a
// UI graphic (image or text), the alpha of a group-opacity widget and the text of a label (the
// widget kit's Graphic, CanvasGroup and Text), the main colour and named float parameters of a
// material, and the sprite that an image shows.
//
// The kinds call only the functions below. A material is what the small interface here
// describes; `MeshRendererMaterial` is the material of a mesh renderer. Sprites are shown by the
// widget kit's Image.

#include <map>
#include <memory>
#include <string>

#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTexture.h"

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

/// The material of a mesh renderer: its main colour is the renderer's colour. The built-in
/// material has no float parameters of its own; they are kept here by name (GetFloat answers
/// them, 0 for one never set) but the renderer does not read them. Once the renderer is gone,
/// writes do nothing and the colour reads as white.
class MeshRendererMaterial final : public IMaterialTarget {
public:
    explicit MeshRendererMaterial(MeshRenderer* renderer) : m_renderer(renderer) {}
    static std::shared_ptr<MeshRendererMaterial> Of(MeshRenderer* renderer) {
        return std::make_shared<MeshRendererMaterial>(renderer);
    }
    Color color() const override;
    void SetColor(const Color& color) override;
    float GetFloat(const std::string& name) const override;
    void SetFloat(const std::string& name, float value) override;

private:
    Ref<MeshRenderer> m_renderer;
    std::map<std::string, float> m_floats;
};

/// References the kinds hold. Materials and textures are shared assets; the sprite renderer is
/// the widget kit's image, and its reference goes absent with its object.
using MaterialRef = std::shared_ptr<IMaterialTarget>;
using TextureRef = std::shared_ptr<const UiTexture>;
using SpriteRendererRef = Ref<Image>;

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
/// Gives the image a new sprite cut from `texture` with its current sprite's rectangle (the
/// picture stays centred in the widget, as a sprite with its pivot in the middle). False
/// (nothing changed) if the image is gone or has no sprite, or the texture is absent.
bool ReplaceSpriteTexture(const SpriteRendererRef& renderer, const TextureRef& texture);

}  // namespace fx_targets
}  // namespace vx
