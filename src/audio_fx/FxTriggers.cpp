/*
 * Each effect's Update does nothing until IsEnd() holds and then performs its single action, on
 * the target object, the sound table or a sprite renderer.
 */
#include "audio_fx/FxTriggers.h"

#include "audio_fx/SoundsMan.h"
#include "engine/GameObject.h"

namespace vx {

FxTurnActive::FxTurnActive(bool activate, float fxTime, bool _next)
    : Effect(fxTime, _next), _activate(activate) {
}

void FxTurnActive::Update() {
    if (!IsEnd()) return;
    if (GameObject* go = GetTargetObj()) go->SetActive(_activate);
}

FxPlaySound::FxPlaySound(std::string nameSound, float fxTime, bool _next)
    : Effect(fxTime, _next), _nameSound(std::move(nameSound)) {
}

void FxPlaySound::Update() {
    // The delay is 0 because the effect's own duration has already served as the wait.
    if (IsEnd()) SoundsMan::Play(_nameSound, 0);
}

FxChangeTexture::FxChangeTexture(SpriteRendererRef renderer, TextureRef texture, float fxTime, bool _next)
    : Effect(fxTime, _next), _texture(std::move(texture)), _renderer(std::move(renderer)) {
}

void FxChangeTexture::Update() {
    if (IsEnd()) fx_targets::ReplaceSpriteTexture(_renderer, _texture);
}

}  // namespace vx
