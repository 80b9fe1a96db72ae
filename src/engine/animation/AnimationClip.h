#pragma once
// An animation clip: keyframed local rotations and local positions of named bones, with a
// length and a loop flag. Clips are content files (content/animations/*.json), loaded once and
// shared read-only by every player that plays them.
//
//   {"length": 2.0,                      seconds, > 0
//    "loop": true,                       optional, default true
//    "tracks": [
//      {"bone": "spine2",                the name of a bone object below the player
//       "rotation": [[t, x, y, z], ...], local rotation keys: time in seconds, Euler degrees
//       "position": [[t, x, y, z], ...]} local position keys: time in seconds, units
//    ]}
//
// A track needs at least one of the two key lists; a list needs at least one key; key times
// lie in [0, length] and never decrease. Between keys positions are interpolated linearly and
// rotations spherically (the short way round). Before a track's first key it holds the first
// value. A looping clip wraps at its length and blends from its last key back to its first;
// a clip that does not loop holds its last keys after its length.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/MathUtil.h"

namespace vx {

class AnimationClip {
public:
    struct PositionKey {
        float time = 0;
        Vec3 value{0.0f};
    };
    struct RotationKey {
        float time = 0;
        Quat value = math::Identity();
    };
    struct Track {
        std::string bone;
        std::vector<PositionKey> positions;  // empty: the bone's position is left alone
        std::vector<RotationKey> rotations;  // empty: the bone's rotation is left alone
    };

    /// Reads a clip file; null with the reason (naming the file, track and key) on failure.
    /// Clips are cached by file path for the rest of the process.
    static std::shared_ptr<const AnimationClip> LoadAsset(const std::string& file, std::string* error);
    /// Builds a clip from the JSON of a clip file; `name` is used in error messages.
    static std::shared_ptr<const AnimationClip> FromJson(const nlohmann::json& doc, const std::string& name,
                                                         std::string* error);

    const std::string& name() const { return m_name; }
    float length() const { return m_length; }
    bool loop() const { return m_loop; }
    const std::vector<Track>& tracks() const { return m_tracks; }

    /// The time within the clip that playing time `t` (seconds since the clip began) shows:
    /// wrapped into [0, length) for a looping clip, clamped to [0, length] otherwise.
    float ClipTime(double t) const;
    /// Samples a track at a clip time (see ClipTime). Requires a non-empty key list.
    Vec3 SamplePosition(const Track& track, float clipTime) const;
    Quat SampleRotation(const Track& track, float clipTime) const;

private:
    std::string m_name;
    float m_length = 1;
    bool m_loop = true;
    std::vector<Track> m_tracks;
};

}  // namespace vx
