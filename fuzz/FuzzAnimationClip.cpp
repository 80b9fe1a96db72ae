// An animation clip file, as the clip loader reads it, then sampled across its length.

#include "FuzzSupport.h"
#include "engine/JsonParse.h"
#include "engine/animation/AnimationClip.h"

// Parses the input into a JSON document, builds a clip from it and samples every track that has
// keys at five times, returning early when either step refuses the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Called for its side effect: the first call turns logging off.
    vx::fuzz::Scratch();
    std::string error;
    std::optional<nlohmann::json> doc = vx::ParseJson(vx::fuzz::AsText(data, size), &error);
    if (!doc) return 0;
    auto clip = vx::AnimationClip::FromJson(*doc, "fuzz.json", &error);
    if (!clip) return 0;
    for (double t : {-1.0, 0.0, 0.3, 1.0, 7.5}) {
        const float clipTime = clip->ClipTime(t);
        for (const auto& track : clip->tracks()) {
            if (!track.positions.empty()) (void)clip->SamplePosition(track, clipTime);
            if (!track.rotations.empty()) (void)clip->SampleRotation(track, clipTime);
        }
    }
    return 0;
}
