/*
 * Switches a menu on or off through its object, running the derived menu's hook before the switch
 * in both directions.
 */
#include "ui/CanvasFunctions.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "ui/CanvasController.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<CanvasFunctions>("CanvasFunctions").Handler("Show", &CanvasFunctions::Show).Done();
}  // namespace

void CanvasFunctions::Show(bool isShow) {
    if (isShow) {
        OnMenuShow();
        // Without a root the other menus stay as they are and this one still opens.
        if (CanvasController* root = CanvasController::Instance.Get()) root->HideAllMenu();
        gameObject().SetActive(true);
    } else {
        OnMenuHide();
        gameObject().SetActive(false);
    }
}

bool CanvasFunctions::IsVisible() const {
    return gameObject().activeSelf();
}

}  // namespace vx
