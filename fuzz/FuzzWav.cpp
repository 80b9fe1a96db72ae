// A WAV sound file, decoded as the audio clips are.

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = vx::fuzz::WriteInput("sound.wav", data, size);
    std::string error;
    (void)vx::AudioClip::Load(file, &error);
    return 0;
}
