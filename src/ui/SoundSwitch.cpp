/*
 * Carries the saved mute flag to what is heard and what the button shows. Apply sets the listener
 * volume and the named sounds; Refresh sets the icons and the label. ApplySaved does only the
 * first half and is static, so the saved setting can take effect without a button.
 */
#include "ui/SoundSwitch.h"

#include "audio_fx/SoundsMan.h"
#include "core/Interaction.h"
#include "engine/Engine.h"
#include "engine/audio/AudioListener.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<SoundSwitch>("SoundSwitch")
                              .Field("m_iconOn", &SoundSwitch::m_iconOn)
                              .Field("m_iconOff", &SoundSwitch::m_iconOff)
                              .Field("m_txtState", &SoundSwitch::m_txtState)
                              .Handler("OnClickSound", &SoundSwitch::OnClickSound)
                              .Done();

void Apply(bool isMuted) {
    AudioListener::SetVolume(isMuted ? 0.0f : 1.0f);
    SoundsMan::MuteSFX(isMuted);
}
}  // namespace

void SoundSwitch::ApplySaved() {
    Apply(Interaction::Instance().muteSFX());
}

void SoundSwitch::Start() {
    const bool isMuted = Interaction::Instance().muteSFX();
    Apply(isMuted);
    Refresh(isMuted);
}

void SoundSwitch::OnClickSound() {
    // The new value is worked out once and handed to the store, the sound and the button, so the
    // three agree after a press.
    const bool isMuted = !Interaction::Instance().muteSFX();
    Interaction::Instance().SetMuteSFX(isMuted);
    Apply(isMuted);
    Refresh(isMuted);
}

void SoundSwitch::Refresh(bool isMuted) {
    if (GameObject* on = m_iconOn.Get()) on->SetActive(!isMuted);
    if (GameObject* off = m_iconOff.Get()) off->SetActive(isMuted);
    SetText(m_txtState, isMuted ? "SOUND OFF" : "SOUND ON");
}

}  // namespace vx
