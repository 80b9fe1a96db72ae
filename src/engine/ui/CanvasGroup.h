#pragma once
// Fades and switches off a whole branch of widgets at once. Groups multiply down the
// hierarchy: a widget's opacity is the product of the alphas of the groups above it (up to and
// including the first one that ignores its parents), and it takes touches only if every one of
// them is interactable (buttons) and blocks raycasts (anything that catches touches).

#include "engine/Component.h"

namespace vx {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha() const { return m_alpha; }
    void SetAlpha(float a) { m_alpha = a; }
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool v) { m_interactable = v; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool v) { m_blocksRaycasts = v; }

    /// What the groups on `object` and above it add up to.
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static State Gather(const GameObject& object);
    /// `parent` combined with the groups on `object` itself.
    static State Apply(const GameObject& object, State parent);

    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace vx
