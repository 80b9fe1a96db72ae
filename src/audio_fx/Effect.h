#pragma once
// Timed effects: small property animations of scene objects (move, scale, turn, fade, switch an
// object on or off, play a sound after a wait).
//
// An `Effect` is a plain object with a duration in seconds of game time. It is queued on the
// `EffectProc` of the object it animates, which starts it, steps it once a frame with an eased
// progress coefficient and retires it when its time is up. An effect whose `next` flag is false
// holds back the effects queued behind it until it ends; with `next` true the one behind it runs
// at the same time. A negative duration makes an effect endless: it leaves only when the
// processor's list is cleared.
//
// A plain `Effect` does nothing when stepped and serves as a pause of its duration. Kinds
// derive from it and override `Update()` (and sometimes `onStart()`), acting on the object that
// `GetTargetObj()` returns: the processor's object, or its direct child named by
// `SetTargetObjName`. Effects live on the main thread only.

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace vx {

class Effect {
public:
    /// An effect of `fxTime` seconds (negative: endless) that holds back the ones behind it
    /// unless `_next` is true.
    explicit Effect(float fxTime, bool _next = false);
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    /// A label for whoever made the effect; never read by the framework.
    std::string fxName = "fx";

    bool isStarted() const { return start; }
    /// Marks the effect started at the current game time and calls `onStart()`.
    void Start();
    /// Seconds of game time since the start; 0 before it.
    float GetLifeTime() const;
    /// Eased progress: 0 when the effect starts, rising fast and flattening to exactly 1 when its
    /// time is up (sin of the linear progress times a quarter turn). Endless effects answer 0
    /// (duration −1) or stay at 0 (any other negative duration); a zero duration answers 1.
    float GetCoeff() const;
    /// Whether the effect's time is up; never for an endless effect.
    bool IsEnd() const;
    bool IsNext() const { return next; }
    /// Seconds still to run, within 0 … duration; 0 for endless effects.
    float TimeLeft() const;
    float Duration() const { return effectTime; }

    void SetTargetObj(GameObject* go);
    /// The object the effect acts on: the target, or its direct child named by
    /// `SetTargetObjName` (null while no child has that name; searched again on every call
    /// until one is found, then kept).
    GameObject* GetTargetObj();
    void SetTargetObjName(std::string name);

    /// One step; called every frame while the effect runs, and once more in the frame in which
    /// its time is up. The base does nothing.
    virtual void Update() {}
    /// Called once when the effect starts, before its first step. The base does nothing.
    virtual void onStart() {}

protected:
    const std::string& GetTargetObjName() const { return targetObjName; }

    bool start = false;
    bool next = false;
    /// Game time of the start, seconds.
    double timeStart = 0;
    /// Duration in seconds; negative means endless.
    float effectTime = -1;

private:
    std::string targetObjName;
    Ref<GameObject> target;
    Ref<GameObject> subTarget;
};

}  // namespace vx
