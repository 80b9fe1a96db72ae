#pragma once
// One frame's view of every canvas: each drawing widget with its frame on the screen and what
// the canvas groups above it add up to, in drawing order (canvases by sorting order, then
// depth first through each canvas). Hit tests walk it from the top down.

#include <vector>

#include "engine/MathUtil.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiFrame.h"

namespace vx {

class Button;
class GameObject;
class Graphic;
class World;

class UiScene {
public:
    struct Node {
        Graphic* graphic = nullptr;
        GameObject* object = nullptr;
        /// Where the widget is for touches (no press feedback).
        UiFrame frame;
        /// Where it is drawn (with the press feedback of the buttons above it).
        UiFrame drawFrame;
        CanvasGroup::State group;
    };

    /// Gathers every active canvas of `world`.
    static UiScene Collect(const World& world);

    const std::vector<Node>& nodes() const { return m_nodes; }
    /// The top-most widget that catches touches at `screen` (pixels), or null.
    const Node* HitAt(Vec2 screen) const;
    /// The button that a touch at `screen` goes to: the first active, enabled button on the hit
    /// widget or above it (it may not be interactable). Null if the touch hits no button.
    Button* ButtonAt(Vec2 screen) const;

private:
    void Walk(GameObject& object, const UiFrame& frame, const UiFrame& drawFrame, CanvasGroup::State group);
    std::vector<Node> m_nodes;
};

}  // namespace vx
