/*
 * Checks how an AnimationClip reads key tracks from JSON, samples them and refuses malformed ones.
 * Time played passes through ClipTime, which holds or wraps it to a time within the clip, and that
 * time goes to SamplePosition or SampleRotation together with one of the clip's tracks. FromJson
 * and LoadAsset report trouble through a null result and an error text, which the tests search for
 * the place of the fault. Most clips are written inline; the last two tests go to the disk, for
 * the shipped clips and for a file that does not exist.
 */
#include "engine/animation/AnimationClip.h"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vx {
namespace {

using Json = nlohmann::json;

// For text that is meant to be valid: if the clip is refused, the failure shows the reason given
// by FromJson.
std::shared_ptr<const AnimationClip> Clip(const std::string& text) {
    std::string error;
    auto clip = AnimationClip::FromJson(Json::parse(text), "test.json", &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// factor 2. The absolute value treats a quaternion and its negative as equal, and the minimum
// keeps a value rounded to just above 1 from turning acos into NaN.
float AngleBetween(const Quat& a, const Quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// One bone: position x goes 0 -> 2 over the first second and back to 0 by t = 2 (non-loop
// length 3); rotation about Y goes 0 -> 90 degrees over the first second.
constexpr const char* c_twoSegments = R"({
    "length": 3, "loop": false,
    "tracks": [{"bone": "arm",
                "position": [[0, 0, 0, 0], [1, 2, 0, 0], [2, 0, 0, 0]],
                "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}]})";

TEST(AnimationClipTest, SamplesAtAndBetweenKeys) {
    auto clip = Clip(c_twoSegments);
    const auto& track = clip->tracks().at(0);
    struct Case {
        float t;
        float x;
        float yaw;
    };
    // At 1.5 the position is halfway back from 2 to 0, so x is 1, while the rotation has no key
    // after 1 and stays at 90. From 2 to the end at 3 both tracks hold their last key.
    for (Case c : {Case{0, 0, 0}, Case{0.25f, 0.5f, 22.5f}, Case{0.5f, 1, 45}, Case{1, 2, 90},
                   Case{1.5f, 1, 90}, Case{2, 0, 90}, Case{2.5f, 0, 90}, Case{3, 0, 90}}) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        // At 0.25 an even rate gives 22.5 degrees. Blending the quaternions linearly and
        // normalising would give about 21.6, far outside the tolerance of 0.05.
        EXPECT_NEAR(clip->SamplePosition(track, c.t).x, c.x, 1e-5f);
        EXPECT_NEAR(AngleBetween(clip->SampleRotation(track, c.t), math::AngleAxis(c.yaw, {0, 1, 0})), 0,
                    0.05f)
            << "rotations interpolate at an even angular rate";
    }
}

// Without looping, time is clamped at both ends: anything past the length gives the length, and
// negative time gives 0.
TEST(AnimationClipTest, NonLoopingClipHoldsItsLastFrame) {
    auto clip = Clip(c_twoSegments);
    for (double t : {3.0, 3.5, 100.0})
        EXPECT_FLOAT_EQ(clip->ClipTime(t), 3.0f);
    EXPECT_FLOAT_EQ(clip->ClipTime(-1), 0.0f);
}

// The JSON leaves out "loop", so this also shows that a clip loops unless told otherwise.
TEST(AnimationClipTest, LoopingClipWrapsAndBlendsFromLastKeyBackToFirst) {
    // Keys at 0.5 (x = 0) and 1.5 (x = 4); the clip is 2 s long, so the way from the last key
    // back to the first takes the second between 1.5 and 2.5 (= 0.5 of the next pass).
    auto clip =
        Clip(R"({"length": 2, "tracks": [{"bone": "b", "position": [[0.5, 0, 0, 0], [1.5, 4, 0, 0]]}]})");
    const auto& track = clip->tracks().at(0);
    struct Case {
        double played;
        float x;
    };
    // Played 1.75 is a quarter of the way from 4 back to 0, so x is 3. Played 2.25 wraps to 0.25,
    // which lies before the first key and three quarters along the same stretch, so x is 1. Played
    // 41 is twenty full passes plus 1 second, so x is 2.
    for (Case c : {Case{0.5, 0}, Case{1.0, 2}, Case{1.5, 4}, Case{1.75, 3}, Case{2.0, 2}, Case{2.25, 1},
                   Case{2.5, 0}, Case{3.0, 2}, Case{41.0, 2}}) {
        SCOPED_TRACE("played " + std::to_string(c.played));
        EXPECT_NEAR(clip->SamplePosition(track, clip->ClipTime(c.played)).x, c.x, 1e-4f);
    }
}

// From 350 to 10 degrees the short way is 20 degrees through 0, so the middle is no rotation at
// all. Blending the plain angles would give 180.
TEST(AnimationClipTest, RotationsTakeTheShortWayRound) {
    auto clip = Clip(
        R"({"length": 1, "loop": false, "tracks": [{"bone": "b", "rotation": [[0, 0, 350, 0], [1, 0, 10, 0]]}]})");
    Quat mid = clip->SampleRotation(clip->tracks()[0], 0.5f);
    EXPECT_NEAR(AngleBetween(mid, math::Identity()), 0, 0.05f);
}

// A refused clip must name both its source and the part at fault, so that an author can find the
// entry in the file.
TEST(AnimationClipTest, BrokenClipsAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // A track is named by its bone, or by its index when the bone is missing. A key needs a time
    // and three numbers, its time must lie within the clip, and times may not go backwards.
    // Unknown keys such as the misspelt 'rotaton' are refused too, and so is a second track for
    // the same bone.
    for (Case c : {
             Case{R"({"tracks": []})", "'length'"},
             Case{R"({"length": 0, "tracks": []})", "'length'"},
             Case{R"({"length": 1, "loop": 1, "tracks": []})", "'loop'"},
             Case{R"({"length": 1, "tracks": [{"bone": "a"}]})", "track 'a'"},
             Case{R"({"length": 1, "tracks": [{"rotation": [[0, 0, 0, 0]]}]})", "track 0"},
             Case{R"({"length": 1, "tracks": [{"bone": "a", "rotation": []}]})", "track 'a': rotation"},
             Case{R"({"length": 1, "tracks": [{"bone": "a", "position": [[0, 1, 2]]}]})", "position key 0"},
             Case{R"({"length": 1, "tracks": [{"bone": "a", "position": [[0, 0, 0, 0], [2, 0, 0, 0]]}]})",
                  "position key 1"},
             Case{R"({"length": 1, "tracks": [{"bone": "a", "rotation": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]})",
                  "must not decrease"},
             Case{R"({"length": 1, "tracks": [{"bone": "a", "rotation": [[0, "x", 0, 0]]}]})",
                  "rotation key 0"},
             Case{R"({"length": 1, "tracks": [{"bone": "a", "rotaton": [[0, 0, 0, 0]]}]})", "'rotaton'"},
             Case{R"({"length": 1, "tracks": [{"bone": "a", "position": [[0, 0, 0, 0]]},
                                              {"bone": "a", "position": [[0, 0, 0, 0]]}]})",
                  "has a track already"},
         }) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(AnimationClip::FromJson(Json::parse(c.json), "anims/bad.json", &error));
        EXPECT_NE(error.find("anims/bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// A shipped clip may only move the bones listed here; a clip for a new bone needs its name added
// to this set.
TEST(AnimationClipTest, ShippedClipsLoadAndAnimateOnlyFigureBones) {
    const std::set<std::string> bones = {"root",      "hips",      "spine2",    "head",
                                         "shoulderL", "elbowL",    "shoulderR", "elbowR",
                                         "upperLegL", "lowerLegL", "upperLegR", "lowerLegR"};
    std::filesystem::path folder = std::filesystem::path(VX_DEFAULT_CONTENT) / "animations";
    int clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        auto clip = AnimationClip::LoadAsset(entry.path().string(), &error);
        // Stops the test on failure because the clip is dereferenced next.
        ASSERT_TRUE(clip) << error;
        EXPECT_FALSE(clip->tracks().empty());
        for (const auto& track : clip->tracks())
            EXPECT_TRUE(bones.count(track.bone)) << track.bone;
        ++clips;
    }
    // Without this count a folder holding no clips would pass, as the loop would check nothing.
    EXPECT_GE(clips, 4) << "two start and two finish poses at least";
}

// A file that cannot be opened is reported through the error text like a malformed one, not by an
// exception.
TEST(AnimationClipTest, MissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(AnimationClip::LoadAsset(
        (std::filesystem::temp_directory_path() / "vx-no-such-clip.json").string(), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace vx
