/*
 * Writes the stars earned against the most that can be earned.
 */
#include "ui/MenuStarTotal.h"

#include <algorithm>
#include <string>

#include "core/Rewards.h"
#include "engine/Engine.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<MenuStarTotal>("MenuStarTotal").Field("m_txtStars", &MenuStarTotal::m_txtStars).Done();
}  // namespace

void MenuStarTotal::Refresh() {
    // One scene is not counted as a level: 31 scenes give 30 levels, and never fewer than zero.
    const int levels = std::max(0, SceneManager::sceneCount() - 1);
    SetText(m_txtStars, std::to_string(Rewards::StarTotal(levels)) + " / " +
                            std::to_string(levels * Rewards::c_maxStars));
}

}  // namespace vx
