/*
 * Does nothing until the level is reported complete, then lowers a CanvasGroup's opacity every
 * frame and switches the object off at zero.
 */
#include "ui/FadeAtFinish.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "game/GameManager.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<FadeAtFinish>("FadeAtFinish").Field("m_fadeSeconds", &FadeAtFinish::m_fadeSeconds).Done();
}  // namespace

void FadeAtFinish::Update() {
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager || !manager->IsLevelCompleted()) return;
    if (!m_group) {
        CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
        m_group = group ? group : gameObject().AddComponent<CanvasGroup>();
    }
    // The floor of 0.001 avoids a division by zero; with 0.3 seconds, a frame of 0.03 takes off
    // 0.1.
    m_alpha = std::max(0.0f, m_alpha - Time::unscaledDeltaTime() / std::max(m_fadeSeconds, 1e-3f));
    m_group->SetAlpha(m_alpha);
    if (m_alpha <= 0.0f) gameObject().SetActive(false);
}

}  // namespace vx
