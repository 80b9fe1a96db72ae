#pragma once
// ZeroScene: the boot scene's component. When created it starts the advertising service (which
// arms the automatic-advert timer and so creates the player profile), prepares the profile, the
// analytics and the remote configuration (Interaction::InitAll), and loads the level the player
// has reached: the scene whose number is the saved level.
//
// A saved level that is not a level of this game (levels are scenes 1 to N-1) continues at level
// 1: the saved level is set to 1 and a warning says so. Loading scene 0 again would boot forever,
// and a level beyond the last would leave every later "load the saved level" without a scene.

#include "engine/Component.h"

namespace vx {

class ZeroScene : public Component {
public:
    void Awake() override;
    /// Loads the scene whose number is the saved level.
    void LoadLevel();
};

}  // namespace vx
