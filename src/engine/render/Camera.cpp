/*
 * Turns a camera's fields and its object's pose into view and projection matrices, and places
 * world points on the picture with them. The pixel size comes from the target texture or, without
 * one, from the screen size that Screen::SetSize stores. The aspect follows from that size, and
 * projectionMatrix lets verticalFieldOfView adjust the angle for it. SetSize has to run before the
 * matrices are asked for, or the picture is shaped for the default 540 x 960.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/ProcessStatic.h"
#include "engine/render/Texture.h"

namespace vx {

namespace {

// The strings are the keys that scene files use, so renaming one breaks the scenes that already
// contain it.
const bool s_registered = Registry::Type<Camera>("Camera")
                              .Field("fieldOfView", &Camera::fieldOfView)
                              .Field("keepWidthBelowAspect", &Camera::keepWidthBelowAspect)
                              .Field("nearClipPlane", &Camera::nearClipPlane)
                              .Field("farClipPlane", &Camera::farClipPlane)
                              .Field("backgroundColor", &Camera::backgroundColor)
                              .Field("clearFlags", &Camera::clearFlags)
                              .Field("cullingMask", &Camera::cullingMask)
                              .Field("depth", &Camera::depth)
                              .Done();

struct ScreenSize {
    int width = 540;
    int height = 960;
};
ProcessStatic<ScreenSize> s_screen;

}  // namespace

void FieldCodec<CameraClearFlags>::Read(CameraClearFlags& out, const Json& v, LoadContext&) {
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        if (name == "skybox") return void(out = CameraClearFlags::Skybox);
        if (name == "color") return void(out = CameraClearFlags::SolidColor);
        if (name == "depth") return void(out = CameraClearFlags::Depth);
        if (name == "nothing") return void(out = CameraClearFlags::Nothing);
    }
    // Reached both by an unknown name and by a value that is not a string; `out` keeps its earlier
    // value.
    throw FieldError(R"(expected "skybox", "color", "depth" or "nothing")");
}

int Screen::width() {
    return s_screen->width;
}
int Screen::height() {
    return s_screen->height;
}
void Screen::SetSize(int width, int height) {
    // A window reported as 0 x 0 becomes 1 x 1, so sizes read from here can be divided by.
    s_screen->width = std::max(1, width);
    s_screen->height = std::max(1, height);
}

Camera* Camera::main() {
    App* app = App::Current();
    if (!app) return nullptr;
    for (Camera* camera : app->world().FindObjectsOfType<Camera>())
        if (!camera->targetTexture) return camera;
    return nullptr;
}

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}
int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // The camera's pose without scale: a camera's scale never stretches the picture.
    glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

float Camera::verticalFieldOfView(float aspectRatio) const {
    const float fov = glm::clamp(fieldOfView, 0.01f, 179.0f);
    // The comparisons are negated so that a NaN ratio also ends up with the plain vertical angle.
    if (!(keepWidthBelowAspect > 0) || !(aspectRatio > 0) || aspectRatio >= keepWidthBelowAspect) return fov;
    // The half-width seen at unit distance is tan(fov / 2) × aspect; kept at the ratio's.
    const float halfHeight = std::tan(0.5f * fov * math::c_deg2Rad) * keepWidthBelowAspect / aspectRatio;
    // With 60 degrees kept at 0.5625 and a picture of 0.45, the half height is 0.577 x 0.5625 /
    // 0.45 = 0.722, which gives about 71.6 degrees.
    return glm::clamp(2.0f * std::atan(halfHeight) * math::c_rad2Deg, 0.01f, 179.0f);
}

glm::mat4 Camera::projectionMatrix(float aspectRatio) const {
    if (!(aspectRatio > 0)) aspectRatio = 1.0f;
    float fov = verticalFieldOfView(aspectRatio) * math::c_deg2Rad;
    float nearPlane = std::max(nearClipPlane, 1e-4f);
    // The far plane must stay beyond the near one, since the projection divides by their
    // difference.
    float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    // GL looks along its -Z: mirror the camera's +Z onto it. X and Y keep their directions.
    return glm::perspective(fov, aspectRatio, nearPlane, farPlane) *
           glm::scale(glm::mat4(1.0f), Vec3(1, 1, -1));
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 view = worldToCameraMatrix() * Vec4(world, 1.0f);
    Vec4 clip = projectionMatrix() * view;
    // Here clip.w equals view.z, so a point in the camera's own plane would divide by zero; it is
    // reported at the picture's centre. Behind the camera w is negative and x and y come out
    // mirrored, so callers should check the sign of z first.
    if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, view.z};
    return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 p = WorldToViewportPoint(world);
    return {p.x * static_cast<float>(pixelWidth()), p.y * static_cast<float>(pixelHeight()), p.z};
}

}  // namespace vx
