/*
 * Loads lighting presets through a one-object scene and reads the result back from the static
 * RenderSettings. A preset is applied either at the start, chosen by index, or later when a test
 * raises the load flag and runs another step. The tests cover the fog distance, the ambient modes,
 * and what stays unchanged when a mode or an index is not valid.
 */
#include "world/SceneLightning.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/render/RenderSettings.h"
#include "support/ErrorLogListener.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

// Only the fog factor, the ambient mode and the sky colour vary; the tests compare the other
// colours and the intensity with the values fixed here. Mode 1 is expected to give Trilight, 2
// Flat, and 7 stands for an unknown mode.
Json Preset(double fogFactor, int mode, Json sky = {1, 1, 1}) {
    return Json{{"lightColor", {1.0, 0.9, 0.8}},
                {"lightIntensivity", 1.5},
                {"ambientSkyColor", sky},
                {"ambientEquatorColor", {0.5, 0.5, 0.5}},
                {"ambientGroundColor", {0.1, 0.2, 0.3}},
                {"LightMode", mode},
                {"fogColor", {0.7, 0.8, 0.9}},
                {"fogDesityFactor", fogFactor}};
}

Json LightScene(Json presets, int onStart, int onAction = 0) {
    return Json::array({{{"name", "Sun"},
                         {"components",
                          {{{"type", "SceneLightning"},
                            {"m_presetLoadOnStart", onStart},
                            {"m_presetToAction", onAction},
                            {"sceneLights", presets}}}}}});
}

TEST(SceneLightningTest, TheStartPresetSetsLightAmbientAndLinearFog) {
    struct Case {
        double factor;
        float fogEnd;
    };
    // The fog ends at 100 divided by the factor: 2.0 gives 50, 0.5 gives 200.
    for (Case c : {Case{2.0, 50.0f}, Case{0.5, 200.0f}, Case{1.0, 100.0f}}) {
        SCOPED_TRACE(c.factor);
        // The preset at index 0 is a decoy: its factor of 99 would end the fog near 1, so a wrong
        // index shows up at once.
        WorldScene scene(LightScene({Preset(99, 0), Preset(c.factor, 1)}, 1));
        ASSERT_TRUE(scene.Start());
        scene.Steps(1);
        EXPECT_TRUE(RenderSettings::fog());
        EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 0.0f);
        EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), c.fogEnd);
        EXPECT_EQ(RenderSettings::fogColor(), (Color{0.7f, 0.8f, 0.9f, 1}));
        EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Trilight);
        EXPECT_EQ(RenderSettings::mainLightColor(), (Color{1.0f, 0.9f, 0.8f, 1}));
        EXPECT_FLOAT_EQ(RenderSettings::mainLightIntensity(), 1.5f);
        EXPECT_EQ(RenderSettings::mainLightObject(), scene.Find("Sun"));
        // Linear fog from 0 is at one half midway to its end, for example at 25 when the end is
        // 50.
        EXPECT_FLOAT_EQ(RenderSettings::FogFactor(c.fogEnd / 2), 0.5f);
    }
}

TEST(SceneLightningTest, FlatModeLightsWithTheSkyColourAloneAndKeepsTheOthers) {
    WorldScene scene(LightScene({Preset(1, 2, {0.2, 0.4, 0.6})}, 0));
    ASSERT_TRUE(scene.Start());
    scene.Steps(1);
    EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Flat);
    const Color sky{0.2f, 0.4f, 0.6f, 1};
    // Up, sideways and down would pick up sky, equator and ground colours in a three-colour mode;
    // here all three must give the sky colour.
    for (Vec3 normal : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, -1, 0)})
        EXPECT_EQ(RenderSettings::AmbientColorFor(normal), sky);
    EXPECT_EQ(RenderSettings::ambientEquatorColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(RenderSettings::ambientGroundColor(), (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST(SceneLightningTest, AnUnknownAmbientSourceKeepsTheOneInUse) {
    // Preset 0 sets Flat at the start, then preset 1 with mode 7 is loaded by the flag. Flat must
    // survive, and the flag must still be cleared.
    WorldScene scene(LightScene({Preset(1, 2), Preset(1, 7)}, 0, 1));
    ASSERT_TRUE(scene.Start());
    scene.Steps(1);
    auto* lightning = scene.Find("Sun")->GetComponent<SceneLightning>();
    lightning->m_load = true;
    scene.Steps(1);
    EXPECT_FALSE(lightning->m_load);
    EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Flat);
}

TEST(SceneLightningTest, TheLoadFlagAppliesThePresetToActionOnceInTheNextFrame) {
    WorldScene scene(LightScene({Preset(1, 0), Preset(4, 1)}, 0, 1));
    ASSERT_TRUE(scene.Start());
    scene.Steps(1);
    auto* lightning = scene.Find("Sun")->GetComponent<SceneLightning>();
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 100.0f);

    lightning->m_load = true;
    scene.Steps(1);
    EXPECT_FALSE(lightning->m_load);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 25.0f);
    EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Trilight);

    // Not re-applied on later frames: a value changed meanwhile stays.
    RenderSettings::SetFogEndDistance(7.0f);
    // A second load of the preset would bring the fog end back to 100 / 4 = 25.
    scene.Steps(2);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 7.0f);
}

TEST(SceneLightningTest, AStartIndexWithoutAPresetIsLoggedAndChangesNothing) {
    // The list holds one preset, so 0 is the only valid index and 3 is past the end.
    WorldScene scene(LightScene({Preset(2, 1)}, 3));
    test_support::ExpectErrorLog("m_presetLoadOnStart 3 names no preset");
    // Recording starts before the scene does, so a message logged during the start is caught as
    // well.
    LogCapture::StartRecording();
    ASSERT_TRUE(scene.Start());
    scene.Steps(1);
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Skybox);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'Sun'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("m_presetLoadOnStart 3"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace vx
