#pragma once
// The browser's vibration (navigator.vibrate), where the browser offers it: phones' browsers do,
// desktop ones and some phone ones (iOS Safari) do not, and then nothing happens.

#include "platform/Haptics.h"

namespace vx {

class BrowserHaptics final : public Haptics {
public:
    void Pulse(int milliseconds) override;
};

}  // namespace vx
