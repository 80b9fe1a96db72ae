#pragma once
// The sound on/off button of the main menu. The switch is the player profile's saved flag
// "sfx_mute" (Interaction.muteSFX); muted means the master volume is 0 and the named one-shot
// sounds are silenced, unmuted a master volume of 1. The saved switch is applied whenever a
// level's canvas starts and on every press. The button shows one of two icons (sound on, sound
// off) and, if it has one, a label.

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class GameObject;
class Text;

class SoundSwitch final : public Component {
public:
    void Start() override;

    /// Flips the saved switch, applies it and refreshes the button.
    void OnClickSound();

    /// Applies the saved switch to the master volume and the named sounds.
    static void ApplySaved();

    /// Shown while the sound is on.
    Ref<GameObject> m_iconOn;
    /// Shown while the sound is off.
    Ref<GameObject> m_iconOff;
    /// Optional: "SOUND ON" / "SOUND OFF".
    Ref<Text> m_txtState;

private:
    void Refresh(bool isMuted);
};

}  // namespace vx
