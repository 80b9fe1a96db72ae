#pragma once
// Effect kinds that change how things look: the opacity of a UI graphic or group, a material's
// float parameter or main colour, and a counting score label.

#include <string>

#include "audio_fx/Effect.h"
#include "audio_fx/EffectTargets.h"
#include "engine/MathUtil.h"

namespace vx {

/// Fades the target's UI graphic (image or text; its colour keeps red, green and blue), or else
/// its group-opacity widget, from `alphaFrom` to `alphaTo`. A target with neither is left alone.
class FxOpacity final : public Effect {
public:
    FxOpacity(float a, float b, float fxTime, bool _next);
    void onStart() override;
    void Update() override;

private:
    void SetOpacity(float f);

    float alphaFrom;
    float alphaTo;
};

/// The float parameter `_param` of `_material` from `_from` to `_to`. Does not use the target.
class FxShaderParamFloat final : public Effect {
public:
    FxShaderParamFloat(MaterialRef mat, std::string param, float from, float to, float fxTime, bool _next);
    void Update() override;

private:
    float _from;
    float _to;
    std::string _param;
    MaterialRef _material;
};

/// The main colour of `_material` from `_from` to `_to`, component by component. Does not use
/// the target.
class FxMaterialColor final : public Effect {
public:
    FxMaterialColor(MaterialRef mat, const Color& from, const Color& to, float fxTime, bool _next);
    void Update() override;

private:
    Color _from;
    Color _to;
    MaterialRef _material;
};

/// Counts the target's text label from `_from` to `_to` over `time` seconds, written through
/// `_mask`: a composite format with one placeholder, as in "{0}" or "Coins: {0}" ("{{" and "}}"
/// stand for braces; "{0,5}" pads to a width, "{0:D3}" to digits, "{0:N0}" groups thousands).
/// Runs beside the effects behind it.
class FxScore final : public Effect {
public:
    FxScore(int from, int to, std::string mask, float time);
    void Update() override;

    /// `mask` with its placeholders replaced by `value`; false (and `out` untouched) for a mask
    /// that is not a valid one-argument composite format.
    static bool FormatMask(const std::string& mask, int value, std::string& out);

private:
    int _from;
    int _to;
    std::string _mask;
    bool m_reportedBadMask = false;
};

}  // namespace vx
