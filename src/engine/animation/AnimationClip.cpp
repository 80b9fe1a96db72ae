/*
 * Builds animation clips from JSON and samples them. FromJson checks the document and turns the
 * first ClipError thrown below it into a null result with a message; LoadAsset puts a cache by
 * path in front of it. A caller passes its playing time through ClipTime and hands the result to
 * SamplePosition or SampleRotation, which both rely on FindSegment. That search depends on what
 * ReadKeys enforces: at least one key, with times in order and within the length.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "engine/SceneLoader.h"

namespace vx {

namespace {

using Json = nlohmann::json;

struct ClipError {
    std::string message;
};

float KeyNumber(const Json& v, const std::string& where) {
    if (!v.is_number()) throw ClipError{where + ": expected a number"};
    float f = v.get<float>();
    // A JSON number such as 1e39 is valid but becomes infinity as a float, which would spoil later
    // interpolation.
    if (!std::isfinite(f)) throw ClipError{where + ": expected a finite number"};
    return f;
}

/// Reads [[t, x, y, z], ...] into time and vector pairs, checking the times.
std::vector<std::pair<float, Vec3>> ReadKeys(const Json& list, float length, const std::string& where) {
    if (!list.is_array() || list.empty())
        throw ClipError{where + ": expected a non-empty array of [t, x, y, z] keys"};
    std::vector<std::pair<float, Vec3>> keys;
    float previous = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = where + " key " + std::to_string(i);
        const Json& key = list[i];
        if (!key.is_array() || key.size() != 4) throw ClipError{at + ": expected [t, x, y, z]"};
        float t = KeyNumber(key[0], at);
        Vec3 v(KeyNumber(key[1], at), KeyNumber(key[2], at), KeyNumber(key[3], at));
        if (t < 0 || t > length) {
            std::ostringstream text;
            text << at << ": time " << t << " is outside 0 to the length (" << length << ")";
            throw ClipError{text.str()};
        }
        // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, FindSegment at t =
        // 1 starts from the second of the pair.
        if (i > 0 && t < previous) throw ClipError{at + ": key times must not decrease"};
        previous = t;
        keys.emplace_back(t, v);
    }
    return keys;
}

/// Index of the segment [keys[i], keys[i + 1]] holding `t`, and the weight within it. Handles
/// the looping segment from the last key to the first (returned as i = last, next = 0).
template <class Key>
struct Segment {
    // Both point into the searched key vector, so they hold only while it is unchanged. Equal
    // pointers mean that a single value is held.
    const Key* from;
    const Key* to;
    float weight;
};

template <class Key>
Segment<Key> FindSegment(const std::vector<Key>& keys, float t, float length, bool loop) {
    const Key& first = keys.front();
    const Key& last = keys.back();
    if (keys.size() == 1) return {&first, &first, 0};
    if (t < first.time || t >= last.time) {
        if (!loop) return t < first.time ? Segment<Key>{&first, &first, 0} : Segment<Key>{&last, &last, 0};
        // From the last key round the end of the clip to the first key.
        float span = first.time + length - last.time;
        // No gap is left when the first key sits at 0 and the last at the length; returning here
        // avoids dividing by zero.
        if (span <= 0) return {&last, &last, 0};
        // With length 2 and keys at 0.5 and 1.5 the span is 1: t = 1.75 gives weight 0.25, and t =
        // 0.25, past the wrap, gives 0.75.
        float into = t >= last.time ? t - last.time : t + length - last.time;
        return {&last, &first, std::clamp(into / span, 0.0f, 1.0f)};
    }
    // Here first.time <= t < last.time, so a key later than t exists and has a predecessor.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& to = *next;
    const Key& from = *(next - 1);
    float span = to.time - from.time;
    return {&from, &to, span > 0 ? (t - from.time) / span : 1.0f};
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const Json& doc, const std::string& name,
                                                             std::string* error) {
    auto clip = std::make_shared<AnimationClip>();
    clip->m_name = name;
    try {
        if (!doc.is_object()) throw ClipError{"a clip file is {\"length\": ..., \"tracks\": [...]}"};
        for (auto& [key, value] : doc.items())
            if (key != "length" && key != "loop" && key != "tracks" && key != "comment")
                throw ClipError{"unknown key '" + key + "'"};
        if (!doc.contains("length")) throw ClipError{"field 'length': missing"};
        // Read before the tracks because ReadKeys checks key times against it.
        clip->m_length = KeyNumber(doc["length"], "field 'length'");
        if (clip->m_length <= 0) throw ClipError{"field 'length': must be greater than 0"};
        if (doc.contains("loop")) {
            if (!doc["loop"].is_boolean()) throw ClipError{"field 'loop': expected true or false"};
            clip->m_loop = doc["loop"].get<bool>();
        }
        if (!doc.contains("tracks") || !doc["tracks"].is_array())
            throw ClipError{"field 'tracks': expected an array of tracks"};
        std::set<std::string> bones;
        const Json& tracks = doc["tracks"];
        for (size_t i = 0; i < tracks.size(); ++i) {
            const Json& t = tracks[i];
            std::string where = "track " + std::to_string(i);
            if (!t.is_object() || !t.contains("bone") || !t["bone"].is_string() ||
                t["bone"].get<std::string>().empty())
                throw ClipError{where + ": needs \"bone\": \"name\""};
            Track track;
            track.bone = t["bone"].get<std::string>();
            where = "track '" + track.bone + "'";
            // One track per bone, so that two tracks cannot overwrite each other's pose.
            if (!bones.insert(track.bone).second) throw ClipError{where + ": the bone has a track already"};
            for (auto& [key, value] : t.items())
                if (key != "bone" && key != "rotation" && key != "position")
                    throw ClipError{where + ": unknown key '" + key + "'"};
            if (!t.contains("rotation") && !t.contains("position"))
                throw ClipError{where + ": needs \"rotation\" or \"position\" keys"};
            // Euler angles become quaternions once, at load, so sampling only has to slerp.
            if (t.contains("rotation"))
                for (auto& [time, euler] : ReadKeys(t["rotation"], clip->m_length, where + ": rotation"))
                    track.rotations.push_back({time, math::FromEuler(euler)});
            if (t.contains("position"))
                for (auto& [time, p] : ReadKeys(t["position"], clip->m_length, where + ": position"))
                    track.positions.push_back({time, p});
            clip->m_tracks.push_back(std::move(track));
        }
    } catch (const ClipError& e) {
        // The half-built clip is dropped; `error` may be null when the caller does not want the
        // reason.
        if (error) *error = name + ": " + e.message;
        return nullptr;
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::LoadAsset(const std::string& file, std::string* error) {
    // The cache shares ownership of its clips, so they live until the process ends. Failures are
    // not stored, so a later call reads the file again.
    static std::map<std::string, std::shared_ptr<const AnimationClip>> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;

    std::string shown = SceneLoader::ShownName(file);
    std::optional<Json> doc = SceneLoader::ReadJsonFile(file, shown, error);
    if (!doc) return nullptr;
    auto clip = FromJson(*doc, shown, error);
    if (clip) cache[file] = clip;
    return clip;
}

float AnimationClip::ClipTime(double t) const {
    if (m_loop) {
        double wrapped = std::fmod(t, static_cast<double>(m_length));
        // fmod keeps the sign of t: -0.5 with length 2 stays -0.5 and is moved to 1.5 here.
        if (wrapped < 0) wrapped += m_length;
        float f = static_cast<float>(wrapped);
        // A double just below the length can round up to it as a float; that moment counts as the
        // start, which keeps the result below the length.
        return f >= m_length ? 0.0f : f;
    }
    return static_cast<float>(std::clamp(t, 0.0, static_cast<double>(m_length)));
}

Vec3 AnimationClip::SamplePosition(const Track& track, float clipTime) const {
    auto s = FindSegment(track.positions, clipTime, m_length, m_loop);
    return math::Lerp(s.from->value, s.to->value, s.weight);
}

Quat AnimationClip::SampleRotation(const Track& track, float clipTime) const {
    auto s = FindSegment(track.rotations, clipTime, m_length, m_loop);
    // A held key needs no slerp; blended results are normalized to remove rounding drift.
    if (s.from == s.to) return s.from->value;
    return glm::normalize(glm::slerp(s.from->value, s.to->value, s.weight));
}

}  // namespace vx
