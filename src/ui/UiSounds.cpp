/*
 * Adds the click to a canvas's buttons and keeps one copy of the sounds across levels. The order
 * in Awake matters: the buttons come first, since a later copy returns early and the kept one
 * leaves its parent; only the kept copy registers its sounds and starts the music.
 */
#include "ui/UiSounds.h"

#include "audio_fx/SoundsMan.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"

namespace vx {

ProcessStatic<Ref<UiSounds>> UiSounds::s_kept;

namespace {
const bool s_registered = Registry::Type<UiSounds>("UiSounds")
                              .Field("m_clickName", &UiSounds::m_clickName)
                              .Field("m_musicName", &UiSounds::m_musicName)
                              .Done();
}  // namespace

void UiSounds::Awake() {
    // The buttons of this copy's canvas, the hidden menus' included.
    if (GameObject* canvas = gameObject().parentObject()) AddClickTo(*canvas);
    if (UiSounds* kept = Kept(); kept && kept != this) {
        gameObject().SetActive(false);
        CurrentWorld().Destroy(&gameObject());
        return;
    }
    *s_kept = Ref<UiSounds>(this);
    gameObject().DontDestroyOnLoad();
    RegisterSounds();
    if (Transform* music = transform().Find(m_musicName))
        if (AudioSource* source = music->gameObject().GetComponent<AudioSource>()) {
            source->SetLoop(true);
            source->Play();
        }
}

void UiSounds::OnDestroy() {
    // A later copy being destroyed must not clear the reference to the kept one.
    if (Kept() == this) *s_kept = Ref<UiSounds>();
}

void UiSounds::AddClickTo(GameObject& root) const {
    for (Button* button : root.GetComponentsInChildren<Button>(true)) {
        // The name is captured by value because the listener can outlive this copy.
        button->onClick().AddListener([name = m_clickName] { SoundsMan::Play(name, 0.0f); });
    }
}

void UiSounds::RegisterSounds() {
    for (const auto& child : gameObject().children()) {
        // The music stays out of the table of named sounds; Awake plays it directly from its
        // source.
        if (child->name() == m_musicName) continue;
        if (AudioSource* source = child->GetComponent<AudioSource>())
            (*SoundsMan::m_clips)[child->name()] = Ref<AudioSource>(source);
    }
}

}  // namespace vx
