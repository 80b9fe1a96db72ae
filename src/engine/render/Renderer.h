#pragma once
// What turns a built frame into pixels. The null renderer draws nothing (headless runs and
// tests); the GL renderer draws with OpenGL 3.3 core into the current context.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace vx {

/// Called every frame after the 3D scene of the screen, with the screen's size in pixels. With the
/// GL renderer, depth testing is off, alpha blending on and the screen's framebuffer bound, and
/// the overlay does its own GL calls (the UI). The null renderer calls overlays too, without any
/// GL context: an overlay makes GL calls only when `Renderer::draws()`.
using RenderOverlay = std::function<void(int width, int height)>;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const RenderFrame& frame, const std::vector<RenderOverlay>& overlays) = 0;
    /// Writes the screen as last drawn to a PNG file. False with the reason if it cannot.
    virtual bool WriteScreenshot(const std::filesystem::path& file, std::string* error) {
        if (error) *error = "there is no picture to save in a run without a window";
        return false;
    }
    /// Shader programs linked so far in this run's GL context (by the scene's renderer and the
    /// UI's); 0 without GL. A frame that links one waits for the driver's compiler.
    virtual long long programsLinked() const { return 0; }
    /// Whether frames become pixels (false for the null renderer).
    virtual bool draws() const { return false; }
    /// Whether Render looks at the frame's cameras and batches. The render module builds the
    /// frame (and keeps the poses it interpolates) only for a renderer that does.
    virtual bool usesFrame() const { return true; }
};

class NullRenderer final : public Renderer {
public:
    void Render(const RenderFrame& frame, const std::vector<RenderOverlay>& overlays) override {
        for (const RenderOverlay& overlay : overlays)
            overlay(frame.width, frame.height);
    }
    bool usesFrame() const override { return false; }
};

}  // namespace vx
