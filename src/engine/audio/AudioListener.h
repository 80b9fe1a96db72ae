#pragma once
// The ear of the scene. Its one setting is the master volume of all sounds, `AudioListener::volume`
// (0..1, default 1), which is process state: it holds across scene loads and starts at 1 in every
// new run. The component itself carries nothing; scenes may place one on the camera as usual.

#include "engine/Component.h"

namespace vx {

class AudioListener final : public Component {
public:
    static float volume();
    /// Clamped to 0..1; applies to sounds already playing.
    static void SetVolume(float volume);
};

}  // namespace vx
