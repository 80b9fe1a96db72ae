#pragma once
// The table of the game's named one-shot sounds.
//
// Each sound is an AudioSource on a direct child of the manager's object; the child's name is
// the sound's name ("coin", ...). When the manager's scene starts, its children are entered in
// the table, which lives for the whole run: a manager in a later scene replaces the names it has
// and leaves the others. Any code plays a sound by name through the static operations. A sound
// asked for while it still plays sounds again on a temporary copy of its object, made under the
// manager and cut off 2 seconds after its start if its clip is longer; the copies are kept under
// the manager and used again for later plays of the same sound once their 2 seconds are up.
//
// Names match exactly (case-sensitive). An unknown name, or one whose source has gone with its
// scene, answers false (0 for GetVolume) and logs nothing; so does every operation but GetVolume
// while the sound effects are muted.

#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/audio/AudioSource.h"

namespace vx {

class SoundsMan final : public Component {
public:
    /// The named sound table; empty at the start of a run, never cleared.
    static ProcessStatic<std::map<std::string, Ref<AudioSource>>> m_clips;
    /// While true, Play, PlayPitch, Stop and Volume do nothing and answer false. Default false.
    static ProcessStatic<bool> m_sfxMute;
    /// The manager created last; its object holds the temporary copies.
    static ProcessStatic<Ref<SoundsMan>> _instance;

    /// Plays the sound after `delay` seconds (at once when 0 or less), on a copy if it plays.
    static bool Play(const std::string& name, float delay = 0.0f);
    /// Plays the sound on a copy whose pitch is the sound's pitch times `pitch`.
    static bool PlayPitch(const std::string& name, float pitch, float delay = 0.0f);
    /// Stops the sound itself if it plays; copies play on.
    static bool Stop(const std::string& name);
    /// Sets the sound's volume; copies made later take it too.
    static bool Volume(const std::string& name, float volume);
    /// The sound's volume, or 0 if the name is unknown; answers also while muted.
    static float GetVolume(const std::string& name);
    static void MuteSFX(bool mute);
    /// A routine (run it with StartRoutine) that fades the sound's volume from `startVolume` to
    /// `targetVolume` over `fadeTime` seconds of game time, one step a frame, and ends on the
    /// target exactly.
    static Routine VolumeFade(std::string name, float startVolume, float targetVolume, float fadeTime);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// The registered, still existing source of `name`, or null.
    static AudioSource* Find(const std::string& name);
    /// A copy of the sound's object under the manager, free again `lifetime` seconds from now:
    /// one of the same sound whose time is up, or a new one.
    static AudioSource* MakeCopy(AudioSource& source, float lifetime);
    static bool PlayOn(AudioSource& source, float delay);

    struct Copy {
        Ref<AudioSource> source;
        std::string name;
        /// Game time from which it may be used again (and its clip is cut off).
        double until = 0;
    };
    /// The copies under this manager's object.
    std::vector<Copy> m_copies;
};

}  // namespace vx
