#pragma once
// The menus' own sounds and the music, kept for the whole run: a button tick on every click, the
// purchase run, the soft refusal, and a quiet music loop that goes on from level to level.
//
// The object (under each level's canvas) holds one child per sound, each with an audio source;
// the child's name is the sound's name in the sound manager's table ("click", "purchase",
// "denied"), so every part of the game plays them with `SoundsMan::Play` and the sound switch
// mutes them with the rest. The child named by `m_musicName` ("music") loops and starts when the
// first level's copy of this object wakes; that copy moves out of its scene and stays, and the
// copies that later scenes bring only give their canvas's buttons the click and then go away, so
// the music never restarts on a level change and a click is not cut off by the scene load it
// starts. The music is silent while the sound switch is off (the listener's volume is 0).

#include <string>

#include "engine/Component.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"

namespace vx {

class UiSounds final : public Component {
public:
    /// The sound every button click plays.
    std::string m_clickName = "click";
    /// The child that loops as the music.
    std::string m_musicName = "music";

    void Awake() override;
    void OnDestroy() override;

    /// The copy that is kept, if any.
    static UiSounds* Kept() { return s_kept->Get(); }

private:
    void AddClickTo(GameObject& root) const;
    void RegisterSounds();

    static ProcessStatic<Ref<UiSounds>> s_kept;
};

}  // namespace vx
