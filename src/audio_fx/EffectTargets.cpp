/*
 * Lets effects write to widgets and materials without first checking that the thing to be written
 * exists. The functions that take an object look up its component on each call and answer false
 * when it is absent, so a caller can try another kind. The material functions skip a null
 * reference silently. A mesh renderer's material passes colour through to the renderer, which it
 * checks on every access, while named floats stay in its own map.
 */
#include "audio_fx/EffectTargets.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace vx {

Color MeshRendererMaterial::color() const {
    const MeshRenderer* renderer = m_renderer.Get();
    return renderer ? renderer->color : Color{};
}

void MeshRendererMaterial::SetColor(const Color& color) {
    if (MeshRenderer* renderer = m_renderer.Get()) renderer->color = color;
}

float MeshRendererMaterial::GetFloat(const std::string& name) const {
    // Uses find, not operator[], so that asking for an unknown name adds no entry.
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

void MeshRendererMaterial::SetFloat(const std::string& name, float value) {
    m_floats[name] = value;
}

}  // namespace vx

namespace vx::fx_targets {

bool SetGraphicAlpha(GameObject& object, float alpha) {
    auto* graphic = object.GetComponent<Graphic>();
    if (!graphic) return false;
    Color c = graphic->color();
    c.a = alpha;
    graphic->SetColor(c);
    return true;
}

bool SetGroupAlpha(GameObject& object, float alpha) {
    auto* group = object.GetComponent<CanvasGroup>();
    if (!group) return false;
    group->SetAlpha(alpha);
    return true;
}

bool SetLabelText(GameObject& object, const std::string& text) {
    auto* label = object.GetComponent<Text>();
    if (!label) return false;
    label->SetText(text);
    return true;
}

void SetMaterialColor(const MaterialRef& material, const Color& color) {
    if (material) material->SetColor(color);
}

void SetMaterialFloat(const MaterialRef& material, const std::string& name, float value) {
    if (material) material->SetFloat(name, value);
}

bool ReplaceSpriteTexture(const SpriteRendererRef& renderer, const TextureRef& texture) {
    Image* image = renderer.Get();
    if (!image || !image->sprite() || !texture) return false;
    // Builds a new sprite instead of changing the current one, so any other holder of the old
    // sprite keeps its picture.
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->rect = image->sprite()->rect;
    image->SetSprite(std::move(sprite));
    return true;
}

}  // namespace vx::fx_targets
