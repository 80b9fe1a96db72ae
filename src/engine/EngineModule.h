#pragma once
// A part of the engine or of the app that the loop calls at fixed points of each frame:
// physics, input, audio, rendering, and the pumps of outside services.

namespace vx {

class App;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    /// Once, before the first scene loads.
    virtual void OnStart(App&) {}
    /// First thing in a frame: deliver finished background work.
    virtual void OnFrameBegin() {}
    /// At the start of each physics step, before any FixedUpdate and after the script lines due
    /// by the step's time `stepTime` (game seconds): what happened up to that moment (touches)
    /// acts here, so that it meets the physics at the same step whatever the frame rate.
    virtual void OnStepBegin(double stepTime) {}
    /// After the frame's physics steps and its script lines, before Update: what is left of the
    /// frame's input.
    virtual void OnStepsDone() {}
    /// In every physics step, after every component's FixedUpdate: simulate `dt` seconds and
    /// deliver the contact callbacks.
    virtual void OnPhysicsStep(float dt) {}
    /// After Update, routines and LateUpdate.
    virtual void OnLateFrame() {}
    /// Draw the frame.
    virtual void OnRender() {}
    virtual void OnSceneUnloading() {}
    virtual void OnSceneLoaded(int index) {}
    /// Last thing in a frame.
    virtual void OnFrameEnd() {}
    /// Something is under way that a headless run should wait for before ending by itself.
    virtual bool IsBusy() const { return false; }
    /// The run is ending (quit): save what must be saved. Modules are told in reverse order.
    virtual void OnQuit() {}
};

}  // namespace vx
