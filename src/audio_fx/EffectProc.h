#pragma once
// The effect processor: a component on an animated object that keeps the object's queue of
// timed effects (see Effect.h) and steps it every frame.
//
// Each frame it walks the queue from the front: an effect that has not started is started; the
// effect is stepped; an effect whose time is up is removed at once and the walk goes on with the
// one that moved into its place, in the same frame; a running effect with `next` true lets the
// walk go on to the one behind it; a running effect with `next` false ends the walk. So the
// effects before the first running "wait for me" effect run side by side, a chain has no gap
// frame, and every finite effect gets one last step with coefficient 1 that leaves its target
// exactly on the end value. Effects queued behind a waiting one have not started: their clocks
// do not run.
//
// The usual use:
//     EffectProc* proc = EffectProc::GetProc(button);
//     proc->ClearEffects();
//     proc->AddEffect(std::make_shared<Effect>(0.2f));           // a pause
//     proc->AddEffect(std::make_shared<FxScale>(1, 1.2f, 0.1f, false));
//
// The queue belongs to the processor and goes with its object.

#include <memory>
#include <vector>

#include "audio_fx/Effect.h"
#include "engine/Component.h"

namespace vx {

class EffectProc final : public Component {
public:
    /// The processor on `obj`, added to it if it has none; null for no object.
    static EffectProc* GetProc(GameObject* obj);

    /// Appends `fx` to the queue, aims it at this processor's object (replacing any target set
    /// before) and returns it.
    std::shared_ptr<Effect> AddEffect(std::shared_ptr<Effect> fx);
    /// Constructs an effect of kind T in the queue; `AddEffect(std::make_shared<T>(args...))`.
    template <class T, class... Args>
    std::shared_ptr<T> Add(Args&&... args) {
        auto fx = std::make_shared<T>(std::forward<Args>(args)...);
        AddEffect(fx);
        return fx;
    }
    /// The last effect of the queue, or null when it is empty.
    std::shared_ptr<Effect> BackEffect() const;
    /// Empties the queue; the animated objects keep what the last steps gave them.
    void ClearEffects();
    bool HasEffects() const { return !listEffects.empty(); }
    /// Sum of the effects' time left: waiting ones count their whole duration, endless ones 0.
    float TotalTimeToEnd() const;

    void Update() override;

private:
    void UpdateEffects();

    std::vector<std::shared_ptr<Effect>> listEffects;
};

}  // namespace vx
