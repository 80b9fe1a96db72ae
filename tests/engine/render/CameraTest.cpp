#include "engine/render/Camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/TestGame.h"
#include "engine/render/Texture.h"

namespace vx {
namespace {

using test_support::TestGame;

// Where a world point lands in GL's normalised device coordinates for this camera.
Vec4 Clip(const Camera& camera, const Vec3& world, float aspect = 1.0f) {
    return camera.projectionMatrix(aspect) * camera.worldToCameraMatrix() * Vec4(world, 1.0f);
}

bool InsideClipVolume(const Vec4& c) {
    return c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { game.Start(); }
    Camera* MakeCamera(const Vec3& position, const Vec3& euler, const char* name = "Camera") {
        GameObject* go = game.world().CreateObject(name);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
    TestGame game;
};

TEST_F(CameraTest, PointAheadAlongPlusZIsInsideTheClipVolumeAndBehindIsNot) {
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(InsideClipVolume(Clip(*camera, {0, 0, 5})));
    EXPECT_TRUE(InsideClipVolume(Clip(*camera, {1, 1, 20})));
    EXPECT_FALSE(InsideClipVolume(Clip(*camera, {0, 0, -5})));
    // Depth runs from -1 at the near plane to +1 at the far plane.
    Vec4 nearPoint = Clip(*camera, {0, 0, camera->nearClipPlane});
    Vec4 farPoint = Clip(*camera, {0, 0, camera->farClipPlane});
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-3f);
    // +X is right, +Y is up.
    Vec3 v = camera->WorldToViewportPoint({1, 1, 5});
    EXPECT_GT(v.x, 0.5f);
    EXPECT_GT(v.y, 0.5f);
    EXPECT_NEAR(v.z, 5.0f, 1e-4f);
}

TEST_F(CameraTest, LevelCameraWithYaw180ShowsMinusXOnTheRight) {
    // The levels' camera: in front of the course at +Z, turned to look along -Z.
    Camera* camera = MakeCamera({0, 1, 10}, {0, 180, 0});
    Vec3 minusX = camera->WorldToViewportPoint({-2, 1, 0});
    Vec3 plusX = camera->WorldToViewportPoint({2, 1, 0});
    EXPECT_GT(minusX.x, 0.5f);
    EXPECT_LT(plusX.x, 0.5f);
    EXPECT_NEAR(minusX.y, 0.5f, 1e-4f);
    EXPECT_NEAR(minusX.z, 10.0f, 1e-4f);
    EXPECT_TRUE(InsideClipVolume(Clip(*camera, {0, 1, 0})));
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndAspectWidensTheView) {
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    camera->fieldOfView = 90.0f;
    // At 45 degrees up, a point sits on the top edge, whatever the aspect.
    EXPECT_NEAR(Clip(*camera, {0, 5, 5}, 0.5f).y / Clip(*camera, {0, 5, 5}, 0.5f).w, 1.0f, 1e-4f);
    // A portrait screen half as wide as it is high puts x = 2.5 at its right edge.
    Vec4 edge = Clip(*camera, {2.5f, 0, 5}, 0.5f);
    EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-4f);
}

TEST_F(CameraTest, KeepWidthBelowAspectHoldsTheSidesOfTallScreensAndLeavesWiderOnesAlone) {
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    camera->fieldOfView = 50.0f;
    camera->keepWidthBelowAspect = 9.0f / 16.0f;
    const float halfWidth916 = std::tan(25.0f * math::c_deg2Rad) * 9.0f / 16.0f;
    const float halfHeight = std::tan(25.0f * math::c_deg2Rad);
    struct Shape {
        float aspect;
        float halfWidth;   // seen at unit distance
        float halfHeight;  // seen at unit distance
    };
    const Shape shapes[] = {
        {9.0f / 16.0f, halfWidth916, halfHeight},
        {9.0f / 19.5f, halfWidth916, halfWidth916 * 19.5f / 9.0f},
        {9.0f / 20.0f, halfWidth916, halfWidth916 * 20.0f / 9.0f},
        {3.0f / 4.0f, halfHeight * 0.75f, halfHeight},
        {16.0f / 9.0f, halfHeight * 16.0f / 9.0f, halfHeight},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.aspect);
        const Vec4 side = Clip(*camera, {shape.halfWidth * 10.0f, 0, 10}, shape.aspect);
        const Vec4 top = Clip(*camera, {0, shape.halfHeight * 10.0f, 10}, shape.aspect);
        EXPECT_NEAR(side.x / side.w, 1.0f, 1e-4f);
        EXPECT_NEAR(top.y / top.w, 1.0f, 1e-4f);
    }
    // Off, the vertical angle holds at every shape.
    camera->keepWidthBelowAspect = 0.0f;
    EXPECT_FLOAT_EQ(camera->verticalFieldOfView(9.0f / 20.0f), 50.0f);
    const Vec4 top = Clip(*camera, {0, halfHeight * 10.0f, 10}, 9.0f / 20.0f);
    EXPECT_NEAR(top.y / top.w, 1.0f, 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraThatDrawsToTheScreen) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* offscreen = MakeCamera({0, 0, 0}, {0, 0, 0}, "Preview");
    offscreen->targetTexture = std::make_shared<RenderTexture>(64, 64);
    Camera* first = MakeCamera({0, 0, 0}, {0, 0, 0}, "First");
    Camera* second = MakeCamera({0, 0, 0}, {0, 0, 0}, "Second");
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    EXPECT_FLOAT_EQ(offscreen->aspect(), 1.0f);
    Screen::SetSize(540, 960);
    EXPECT_FLOAT_EQ(second->aspect(), 540.0f / 960.0f);
}

}  // namespace
}  // namespace vx
