#pragma once
// The game's short vibrations, on devices that have them (the web build on a phone; see
// platform/Haptics.h): a launch, a coin, a star coming in on the level-complete card and the
// finish. They follow the sound switch: with the sounds off, nothing vibrates either. Main thread
// only.

namespace vx {

enum class HapticCue { Launch, Coin, Star, Finish };

/// The vibration of each cue, milliseconds.
int HapticMilliseconds(HapticCue cue);

/// Vibrates for `cue`, unless the sounds are off or the device has no vibration.
void Buzz(HapticCue cue);

}  // namespace vx
