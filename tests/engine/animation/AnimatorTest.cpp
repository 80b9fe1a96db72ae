/*
 * Runs an Animator inside an App and checks the poses it writes to the objects below it. The
 * fixture writes a scene and two clips to scratch content, starts the App and looks up the holder,
 * its arm and its animator; the tests then advance game time with RunFor and read the arm's local
 * pose. The first 0.1 seconds after the clip starts with a frame show its time 0, so the arm
 * trails the time run by that much. The last test sets up its own content, with a clip that cannot
 * be loaded.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/figures/ScratchContent.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

// "arm" slides along X at one unit per second for ten seconds; "elsewhere" names no bone.
constexpr const char* c_slide = R"({"length": 10, "loop": false, "tracks": [
    {"bone": "arm", "position": [[0, 0, 0, 0], [10, 10, 0, 0]], "rotation": [[0, 0, 0, 0], [10, 0, 0, 100]]},
    {"bone": "elsewhere", "position": [[0, 5, 5, 5]]}]})";
// With a single key the pose is the same at any time, so the arm's position tells at once which
// clip is playing.
constexpr const char* c_lift = R"({"length": 1, "tracks": [{"bone": "arm", "position": [[0, 0, 7, 0]]}]})";

// The arm lies two levels below the animator, so bones must be searched for deeper than direct
// children. The object "elsewhere" shares its name with a track of the slide clip but is a root
// outside the holder.
constexpr const char* c_scene = R"({"objects": [
    {"name": "Holder", "components": [{"type": "Animator", "runtimeAnimatorController": "animations/slide.json"}],
     "children": [{"name": "shoulder", "children": [{"name": "arm", "position": [0, -1, 0]}]}]},
    {"name": "elsewhere", "position": [1, 1, 1]}]})";

class AnimatorTest : public ::testing::Test {
protected:
    // The clips are written before Start, because the scene names one of them and loading it reads
    // the file.
    AnimatorTest() : m_content(c_scene) {
        m_content.Write("animations/slide.json", c_slide);
        m_content.Write("animations/lift.json", c_lift);
        App& app = m_content.Start(0.1);
        m_holder = app.world().Find("Holder");
        m_arm = &m_holder->transform().Find("shoulder/arm")->gameObject();
        m_animator = m_holder->GetComponent<Animator>();
    }

    // The slide moves one unit per second, so at speed 1 this value equals the clip time played,
    // up to 10.
    float ArmX() const { return m_arm->transform().localPosition().x; }

    test_support::ScratchContent m_content;
    GameObject* m_holder = nullptr;
    GameObject* m_arm = nullptr;
    Animator* m_animator = nullptr;
};

TEST_F(AnimatorTest, PosesBonesFoundByNameBelowItFromGameTime) {
    ASSERT_TRUE(m_animator && m_animator->runtimeAnimatorController);
    m_content.app().RunFor(0.1);
    EXPECT_NEAR(ArmX(), 0, 1e-4f) << "the first frame shows the clip's first frame";
    m_content.app().RunFor(1.5);
    EXPECT_NEAR(m_animator->playingTime(), 1.5, 1e-6);
    EXPECT_NEAR(ArmX(), 1.5f, 1e-4f);
    // The rotation track turns 100 degrees in 10 seconds, which makes 15 degrees after 1.5
    // seconds.
    EXPECT_NEAR(m_arm->transform().localEulerAngles().z, 15.0f, 0.01f);
    EXPECT_EQ(m_content.app().world().Find("elsewhere")->transform().localPosition(), Vec3(1, 1, 1))
        << "only objects below the player are animated";

    // The new speed counts only for time still to come: 1.5 already played plus 1.0 at double
    // speed gives 3.5.
    m_animator->speed = 2;
    m_content.app().RunFor(1.0);
    EXPECT_NEAR(ArmX(), 3.5f, 1e-4f);
    m_content.app().RunFor(20);
    EXPECT_NEAR(ArmX(), 10, 1e-4f) << "a clip that does not loop holds its last frame";
}

// 1.1 seconds of running leave the arm at 1.0, and it must stay there until the animator is both
// enabled and on an active object.
TEST_F(AnimatorTest, DisablingStopsAndEnablingPlaysFromTheStart) {
    m_content.app().RunFor(1.1);
    m_animator->SetEnabled(false);
    m_content.app().RunFor(1.0);
    EXPECT_NEAR(ArmX(), 1.0f, 1e-4f) << "a disabled player leaves the bones where they are";

    // Deactivated before the animator is enabled again, so that enabling alone cannot start the
    // clip.
    m_holder->SetActive(false);
    m_animator->SetEnabled(true);
    m_content.app().RunFor(1.0);
    EXPECT_NEAR(ArmX(), 1.0f, 1e-4f) << "nor does one on an inactive object";

    // Activation starts the clip again from time 0; had it resumed, the arm would be near 1.0 or
    // beyond.
    m_holder->SetActive(true);
    m_content.app().RunFor(0.1);
    EXPECT_NEAR(ArmX(), 0, 1e-4f);
}

// Covers both ways to change the clip: assigning the field, checked after the next run of frames,
// and calling Play, which poses the arm before any frame runs.
TEST_F(AnimatorTest, NewControllerStartsFromItsBeginning) {
    m_content.app().RunFor(1.1);
    std::string error;
    auto lift = AnimationClip::LoadAsset((m_content.Path() / "animations/lift.json").string(), &error);
    ASSERT_TRUE(lift) << error;
    m_animator->runtimeAnimatorController = lift;
    m_content.app().RunFor(0.1);
    EXPECT_NEAR(m_animator->playingTime(), 0, 1e-9);
    // A position track replaces the local position instead of adding to it: the arm stood at Y -1
    // in the scene and is now at 7, not 6.
    EXPECT_EQ(m_arm->transform().localPosition(), Vec3(0, 7, 0));

    auto slide = AnimationClip::LoadAsset((m_content.Path() / "animations/slide.json").string(), &error);
    m_animator->Play(slide);
    EXPECT_NEAR(ArmX(), 0, 1e-6f) << "Play poses at once";
    // Play has already shown time 0, so all of this half second counts and the arm reaches 0.5.
    m_content.app().RunFor(0.5);
    EXPECT_NEAR(ArmX(), 0.5f, 1e-4f);
}

// The clip's only key is at 2 seconds in a clip 1 second long. The reason has to travel from the
// clip up through the scene load, gathering the field, object and scene file on its way to the
// log.
TEST(AnimatorSceneTest, UnreadableClipNamesTheObjectAndField) {
    test_support::ScratchContent content(R"({"objects": [{"name": "Holder", "components": [
        {"type": "Animator", "runtimeAnimatorController": "animations/broken.json"}]}]})");
    content.Write("animations/broken.json",
                  R"({"length": 1, "tracks": [{"bone": "a", "rotation": [[2, 0, 0, 0]]}]})");
    test_support::ExpectErrorLog("field 'Animator.runtimeAnimatorController'");
    test_support::ExpectErrorLog("the start scene could not be loaded");
    LogCapture::StartRecording();
    App& app = content.Start();
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_TRUE(app.Failed());
    // The lines are joined because the test asks only that each part is logged, not on which line.
    std::string all;
    for (auto& l : lines)
        all += l + "\n";
    for (const char* part : {"scenes/Test.json", "object 'Holder'", "runtimeAnimatorController",
                             "animations/broken.json", "rotation key 0"})
        EXPECT_NE(all.find(part), std::string::npos) << part << " in:\n" << all;
}

}  // namespace
}  // namespace vx
