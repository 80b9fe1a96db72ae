#pragma once
// Trigger effects: they wait out their duration and then act once, in the frame in which their
// time is up (with a duration of 0, in the frame in which they start).

#include <string>

#include "audio_fx/Effect.h"
#include "audio_fx/EffectTargets.h"

namespace vx {

/// Switches the target on (`_activate` true) or off.
class FxTurnActive final : public Effect {
public:
    FxTurnActive(bool activate, float fxTime, bool _next);
    void Update() override;

private:
    bool _activate;
};

/// Plays the named sound of the sound manager.
class FxPlaySound final : public Effect {
public:
    FxPlaySound(std::string nameSound, float fxTime, bool _next);
    void Update() override;

private:
    std::string _nameSound;
};

/// Gives an image a sprite cut from `_texture` with its old sprite's rectangle, centred. An
/// image that is gone or shows no sprite is left alone. Does not use the target object.
class FxChangeTexture final : public Effect {
public:
    FxChangeTexture(SpriteRendererRef renderer, TextureRef texture, float fxTime, bool _next);
    void Update() override;

private:
    TextureRef _texture;
    SpriteRendererRef _renderer;
};

}  // namespace vx
