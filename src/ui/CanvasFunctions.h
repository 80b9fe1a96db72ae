#pragma once
// The base of every menu of a level's canvas: a menu is shown or hidden as a whole through its
// own object's active switch, and showing one menu hides the others (through the canvas root's
// HideAllMenu). Derived menus hook OnMenuShow / OnMenuHide to refresh what they display.
//
// Show(true) calls OnMenuShow first, then the root's HideAllMenu (which may hide this very menu
// on the way), and only then makes the menu visible; Show(false) calls OnMenuHide and hides it.
// Main thread only.

#include "engine/Component.h"

namespace vx {

class CanvasFunctions : public Component {
public:
    virtual void OnMenuShow() {}
    virtual void OnMenuHide() {}

    void Show(bool isShow);
    /// Whether this menu's own object is active.
    bool IsVisible() const;
};

}  // namespace vx
