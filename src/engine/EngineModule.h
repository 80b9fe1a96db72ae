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
    /// First thing in a frame: deliver finished background work, read input.
    virtual void OnFrameBegin() {}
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
