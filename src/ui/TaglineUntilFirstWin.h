#pragma once
// The main menu's "SWIPE TO FLING YOUR BUDDY TO THE FINISH!" line is for a new player: it shows
// until level 1 is first completed, then never again. The completion is kept in the saved key
// "first_win" (1); a player whose saved level is already past level 1 counts as having won it.
//
// The component sits on the canvas (always active); `m_objects` are the line's pieces (its pill, shadow and
// text), switched off when the scene starts once the first win is in. Main thread only.

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class TaglineUntilFirstWin final : public Component {
public:
    static constexpr const char* c_key = "first_win";

    void Start() override;
    void Update() override;

    std::vector<Ref<GameObject>> m_objects;

    /// Whether level 1 has been completed on this device.
    static bool FirstWinIsIn();

private:
    bool m_stored = false;
};

}  // namespace vx
