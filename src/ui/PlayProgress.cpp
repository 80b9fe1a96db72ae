/*
 * Turns the figure's position into a share of the course and eases the bar and its marker toward
 * it. Start fixes both ends of the course once; Update then measures the pelvis each frame and
 * keeps the last target while there is no player.
 */
#include "ui/PlayProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/FinishController.h"
#include "game/GameHooks.h"
#include "game/StartChar.h"
#include "ui/UiBar.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<PlayProgress>("PlayProgress")
                              .Field("m_fill", &PlayProgress::m_fill)
                              .Field("m_marker", &PlayProgress::m_marker)
                              .Field("m_ease", &PlayProgress::m_ease)
                              .Done();
}  // namespace

float PlayProgress::ShareOfCourse(const Vec3& start, const Vec3& finish, const Vec3& at) {
    // Along the ground: the height of a jump is not progress.
    const Vec3 way(finish.x - start.x, 0.0f, finish.z - start.z);
    const float length2 = way.x * way.x + way.z * way.z;
    // Start and finish on the same ground spot give no direction to measure along, and the
    // division below would fail.
    if (length2 < 1e-6f) return 0.0f;
    // From (0,0,0) to (0,0,10), a figure at (3,2,4) gives 40 / 100 = 0.4; sideways and vertical
    // offsets don't count.
    const float along = ((at.x - start.x) * way.x + (at.z - start.z) * way.z) / length2;
    return std::clamp(along, 0.0f, 1.0f);
}

void PlayProgress::Start() {
    const StartChar* start = StartChar::Instance();
    const std::vector<FinishController*> finishes = CurrentWorld().FindObjectsOfType<FinishController>();
    m_hasCourse = start && !finishes.empty();
    if (m_hasCourse) {
        m_start = start->GetStartPos();
        m_finish = finishes.front()->transform().position();
    }
    m_target = m_shown = 0;
    SetBarFill(m_fill, 0);
}

void PlayProgress::Update() {
    if (m_hasCourse)
        if (const PlayerControllerApi* player = PlayerControllerApi::Instance.Get())
            m_target = ShareOfCourse(m_start, m_finish, player->PelvisPosition());
    // Capped at 1 so a long frame lands on the target instead of overshooting it.
    const float step = std::min(1.0f, m_ease * Time::unscaledDeltaTime());
    m_shown += (m_target - m_shown) * step;
    if (std::fabs(m_target - m_shown) < 1e-4f) m_shown = m_target;
    SetBarFill(m_fill, m_shown);
    if (RectTransform* marker = m_marker.Get()) {
        marker->SetAnchorMin(Vec2(m_shown, marker->anchorMin().y));
        marker->SetAnchorMax(Vec2(m_shown, marker->anchorMax().y));
    }
}

}  // namespace vx
