#pragma once
// A short vibration of the device: phones' browsers offer one (navigator.vibrate), which the web
// build registers (platform/web/BrowserHaptics.h). The desktop has none and registers no service,
// so nothing happens there. The game asks for its vibrations through audio_fx/HapticCues.h, which
// follows the sound switch. Main thread only.

namespace vx {

class Haptics {
public:
    virtual ~Haptics() = default;

    /// Vibrates for about `milliseconds`; nothing where the device cannot.
    virtual void Pulse(int milliseconds) = 0;
};

}  // namespace vx
