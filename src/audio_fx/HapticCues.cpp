/*
 * Turns each cue into a fixed pulse length and hands it to the haptics service, after testing the
 * same mute flag that silences the named sounds.
 */
#include "audio_fx/HapticCues.h"

#include "audio_fx/SoundsMan.h"
#include "platform/Haptics.h"
#include "platform/Services.h"

namespace vx {

int HapticMilliseconds(HapticCue cue) {
    switch (cue) {
        case HapticCue::Launch:
            return 18;
        case HapticCue::Coin:
            return 12;
        case HapticCue::Star:
            return 25;
        case HapticCue::Finish:
            return 60;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

void Buzz(HapticCue cue) {
    if (*SoundsMan::m_sfxMute) return;
    if (Haptics* haptics = Services::Get<Haptics>()) haptics->Pulse(HapticMilliseconds(cue));
}

}  // namespace vx
