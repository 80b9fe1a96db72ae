#pragma once
// CoreParam: the switches of a build, held by a component in the scenes: whether the FPS overlay
// is shown, whether the developer-menu button is offered (the canvas reads m_showDevMenu of the
// latest instance), and whether the game plays itself (automatic play, to run through levels
// without a player).
//
// The constructor publishes the instance, so the creation hooks of other components may read it
// in any order. When created, the component runs Init(), whose work is done once per process
// whichever instance asks first: the FPS overlay is created from FpsTool (if this instance's
// m_showFpsTool is set; it is kept across scene loads) and the target frame rate is set to 60.
// Then, with m_isAutoPlay, the automatic play starts on this component and ends with its scene.
//
// The launch options --dev-menu and --autoplay (LaunchFlags) switch m_showDevMenu and m_isAutoPlay
// on for every instance of a run. Main thread only.

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace vx {

class GameObject;
struct Template;

class CoreParam : public Component {
public:
    /// The target frame rate set once per process.
    static constexpr int c_targetFrameRate = 60;

    CoreParam();

    /// The most recently constructed instance (null once its scene is gone); never creates one.
    static CoreParam* Instance();

    void Awake() override;
    /// The once-per-process start-up work.
    void Init();
    /// The automatic play: wait 1-2 s, press play and count 10-49 jumps, play 10-20 s, complete
    /// the level, wait 1-3 s, press next. Waits are in game time.
    Routine StartAutoPlay();

    /// Whether the start-up work has been done in this process.
    static bool IsInitDone();

    /// The mobile analytics service's set-up object; held, not used here.
    Ref<GameObject> AppMetrica;
    /// The FPS overlay template.
    std::shared_ptr<const Template> FpsTool;
    bool m_isAutoPlay = false;
    bool m_showFpsTool = true;
    bool m_showDevMenu = false;
};

}  // namespace vx
