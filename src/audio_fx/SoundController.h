#pragma once
// The three sounds of the player's figure and when each may play.
//
//   jump            on a push-off, only while the figure stands on something; volume 1
//   fall            on landing, at most once between two jumps unless a trampoline forces it;
//                   volume 0.25
//   congratulation  when the level is completed; volume 1
//
// None of them restarts while it still plays. The sources are played directly, so muting the
// named sounds (SoundsMan::MuteSFX) does not silence them. One per level scene, reached through
// `Instance`.
//
// Scene fields: "m_jump", "m_fall", "m_congratulation" (AudioSource references).

#include <functional>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/AudioSource.h"

namespace vx {

class SoundController final : public Component {
public:
    /// Set when the component is created.
    static Ref<SoundController> Instance;

    Ref<AudioSource> m_jump;
    Ref<AudioSource> m_fall;
    Ref<AudioSource> m_congratulation;
    /// A fall sound has played since the last jump sound.
    bool m_fallIsPlayed = false;

    void PlayJump();
    void PlayFall(bool isForced);
    void PlayCongrats();
    void SetFalse();

    /// Where the jump sound reads the level state's grounded flag. The level state manager
    /// installs its reader; until one is installed the flag reads as true (the push-off that
    /// calls PlayJump has checked it already).
    static void SetGroundedReader(std::function<bool()> reader);

    void Awake() override;
};

}  // namespace vx
