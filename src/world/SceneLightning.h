#pragma once
// Lighting presets of a level. The object that carries the level's main light holds a list of
// presets (light colour and intensity, ambient light, fog) and applies one when the scene starts;
// setting `m_load` applies `m_presetToAction` on the next frame, which is how a tuning session
// tries another preset while the game runs.
//
// The light of the object is the scene's main directional light: applying a preset makes this
// object the main light's carrier and writes the preset into the render settings.

#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Registry.h"

namespace vx {

/// Source of the ambient light of a preset.
enum class LightType {
    Skybox = 0,    ///< taken from the sky box
    Gradient = 1,  ///< sky, equator and ground colours as a gradient
    Color = 2,     ///< the sky colour alone, everywhere
};

/// One lighting preset.
struct SceneLight {
    Color lightColor;
    float lightIntensivity = 1.0f;
    /// From above; the one ambient colour in flat mode.
    Color ambientSkyColor;
    Color ambientEquatorColor;
    Color ambientGroundColor;
    LightType LightMode = LightType::Skybox;
    Color fogColor;
    /// The fog runs linearly from 0 to 100 / this factor units.
    float fogDesityFactor = 1.0f;

    static void Reflect(RecordBuilder<SceneLight>& b);
};

class SceneLightning : public Component {
public:
    /// Applies one preset to the main light, the ambient light and the fog.
    void SetSceneLight(SceneLight lightParam);

    void Start() override;
    void Update() override;

    int m_presetLoadOnStart = 0;
    int m_presetToAction = 0;
    /// Set to apply `m_presetToAction` in the next frame; cleared when applied.
    bool m_load = false;
    std::vector<SceneLight> sceneLights;

private:
    void ApplyPreset(int index, const char* which);
};

}  // namespace vx
