/*
 * Runs the built-in effect kinds on fixed frames of 1/64 s and compares the objects, UI parts and
 * materials they drive with values worked out by hand. Effects are queued on an object's
 * EffectProc and act as frames are run. An effect takes its first step at lifetime 0, so 0.0625 s,
 * four frames, is over on the fifth step, and the effect queued behind it starts in that same
 * frame. One whose next flag is true lets its follower run beside it. The mask test needs no
 * scene; the physics and sound tests build their own in place of the shared fixture.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fx/EffectFixture.h"
#include "audio_fx/Fx.h"
#include "audio_fx/SoundsMan.h"
#include "engine/audio/AudioTestRun.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using test_support::c_fxFrame;
using test_support::EffectRun;

// A stand-in for a material with float parameters.
class TestMaterial final : public IMaterialTarget {
public:
    Color color() const override { return m_color; }
    void SetColor(const Color& c) override { m_color = c; }
    // Reading a parameter that was not set throws std::out_of_range, since at() does not create
    // entries. A shader parameter effect on a fresh TestMaterial therefore has to write its from
    // value without reading the parameter first.
    float GetFloat(const std::string& name) const override { return m_floats.at(name); }
    void SetFloat(const std::string& name, float v) override { m_floats[name] = v; }
    Color m_color;
    std::map<std::string, float> m_floats;
};

/// An image showing part of a picture, and another picture to cut from.
struct SpriteFixture {
    // The part shown, 64 by 48 at (16, 32), lies inside the 128 by 128 picture and differs from
    // the full size, so a test can tell a kept rect from one reset to the whole texture.
    explicit SpriteFixture(GameObject& go) : image(go.AddComponent<Image>()) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = std::make_shared<UiTexture>(128, 128);
        sprite->rect = {16, 32, 64, 48};
        image->SetSprite(sprite);
    }
    // Borrowed from the GameObject, which owns the component: once that object is destroyed, this
    // pointer must not be followed.
    Image* image;
    std::shared_ptr<const UiTexture> texture = std::make_shared<UiTexture>(256, 256);
};

// For values that went through a sine, a parent transform or the physics engine, where float
// rounding rules out an exact match. Tests that expect an effect to land precisely on its end
// value compare with EXPECT_EQ instead.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using EffectKindsTest = EffectRun;

TEST_F(EffectKindsTest, ScaleStartsOnItsFromValueAndEndsExactlyOnItsToValue) {
    // A scale that is neither end of the effect, so the check after one frame proves that the
    // effect wrote its from value and did not start from what it found.
    m_object->transform().SetLocalScale(Vec3(3.0f));
    m_proc->Add<FxScale>(1.0f, 1.2f, 0.1f, false);
    Frames(1);
    EXPECT_EQ(m_object->transform().localScale(), Vec3(1.0f));
    Frames(3);
    const float mid = m_object->transform().localScale().x;
    EXPECT_GT(mid, 1.1f);  // eased out: past the straight line half way
    EXPECT_LT(mid, 1.2f);
    Frames(4);  // 0.1 s is reached in the seventh frame after the start
    EXPECT_FALSE(m_proc->HasEffects());
    EXPECT_EQ(m_object->transform().localScale(), Vec3(1.2f));
}

TEST_F(EffectKindsTest, ShopRippleGrowsEachSlotInTurnAndLeavesEveryOneAtItsSize) {
    std::vector<GameObject*> slots;
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = m_game->world().CreateObject("Slot" + std::to_string(i));
        EffectProc* proc = EffectProc::GetProc(slot);
        proc->ClearEffects();
        // A plain Effect changes nothing and serves as a delay: 0, 0.1 and 0.2 s for the three
        // slots. The 0.1 s wait is over in frame 8, the seventh after the start, and slot 1 begins
        // to grow in that frame, still at size 1.
        proc->AddEffect(std::make_shared<Effect>(0.1f * static_cast<float>(i)));
        proc->Add<FxScale>(1.0f, 1.2f, 0.1f, false);
        proc->Add<FxScale>(1.2f, 1.0f, 0.1f, false);
        slots.push_back(slot);
    }
    Frames(8);  // slot 0 reaches its full size and turns back, slot 1 starts growing
    EXPECT_EQ(slots[0]->transform().localScale(), Vec3(1.2f));
    EXPECT_EQ(slots[1]->transform().localScale(), Vec3(1.0f));
    EXPECT_EQ(slots[2]->transform().localScale(), Vec3(1.0f));
    // The last slot needs the longest: its 0.2 s wait ends in frame 14, growing ends in frame 21
    // and shrinking in frame 28, well within the 68 frames run by now.
    Frames(60);
    for (GameObject* slot : slots) {
        EXPECT_EQ(slot->transform().localScale(), Vec3(1.0f));
        EXPECT_FALSE(EffectProc::GetProc(slot)->HasEffects());
    }
}

TEST_F(EffectKindsTest, ScaleToAndMoveChainOnFromWhereTheEffectBeforeLeftTheObject) {
    m_proc->Add<FxScaleTo>(Vec3(2.0f), 0.0625f, false);
    m_proc->Add<FxScaleTo>(Vec3(4.0f, 1.0f, 1.0f), 0.0625f, false);
    m_proc->Add<FxMoveTo>(Vec3(1, 2, 3), true, 0.0625f, false);
    auto move = m_proc->Add<FxMove>(Vec3(0, 10, 0), 0.0625f, false);
    // Captured when they start, not when they are made.
    m_object->transform().SetLocalScale(Vec3(0.5f));
    // The first scaling ends in frame 5 and the second starts there from (2, 2, 2). Frame 6 is one
    // of its four frames in, a quarter of the time, and easing takes the sine of a quarter of 90°,
    // which is sin(0.125π).
    Frames(6);
    ExpectVec(m_object->transform().localScale(),
              Vec3(2.0f, 2.0f, 2.0f) + Vec3(2, -1, -1) * std::sin(0.125f * math::c_pi));
    Frames(20);
    EXPECT_EQ(m_object->transform().localScale(), Vec3(4.0f, 1.0f, 1.0f));
    // The relative move starts where the absolute one ended, at (1, 2, 3), and adds (0, 10, 0),
    // which gives y = 12.
    EXPECT_EQ(m_object->transform().localPosition(), Vec3(1, 12, 3));
    EXPECT_EQ(move->offset, Vec3(0, 10, 0));
}

TEST_F(EffectKindsTest, MoveToWorksInLocalOrWorldSpaceUnderAParent) {
    GameObject* parent = m_game->world().CreateObject("Parent");
    parent->transform().SetPosition(Vec3(10, 0, 0));
    struct Case {
        bool local;
        Vec3 expectedLocal;
    };
    // The parent sits at x = 10, so a child brought to world (1, 1, 1) has local x = 1 − 10 = −9.
    // The start position is recorded in the space the effect works in: (0, 5, 0) locally, (10, 5,
    // 0) in the world.
    for (const Case& c : {Case{true, Vec3(1, 1, 1)}, Case{false, Vec3(-9, 1, 1)}}) {
        SCOPED_TRACE(c.local);
        GameObject* child = m_game->world().CreateObject("Child", parent);
        child->transform().SetLocalPosition(Vec3(0, 5, 0));
        auto fx = EffectProc::GetProc(child)->Add<FxMoveTo>(Vec3(1, 1, 1), c.local, 0.0625f, false);
        Frames(6);
        ExpectVec(child->transform().localPosition(), c.expectedLocal);
        ExpectVec(fx->startPos(), c.local ? Vec3(0, 5, 0) : Vec3(10, 5, 0));
        EXPECT_EQ(fx->endPos(), Vec3(1, 1, 1));
    }
}

TEST_F(EffectKindsTest, SingleAxisTurnsKeepTheOtherTwoAnglesAndEndOnTheirTarget) {
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        GameObject* go = m_game->world().CreateObject("Turned");
        const Vec3 start(20, 30, 40);
        // Three different angles, so that swapped axes would show. The turned axis jumps from its
        // start angle to the effect's from value of 10 in the first frame.
        go->transform().SetLocalEulerAngles(start);
        EffectProc* proc = EffectProc::GetProc(go);
        if (axis == 0) proc->Add<FxRotateX>(10.0f, 70.0f, 0.0625f, false);
        if (axis == 1) proc->Add<FxRotateY>(10.0f, 70.0f, 0.0625f, false);
        if (axis == 2) proc->Add<FxRotateZ>(10.0f, 70.0f, 0.0625f, false);
        for (int frame = 0; frame < 5; ++frame) {
            Frames(1);
            const Vec3 e = go->transform().localEulerAngles();
            // Checked after every frame and not just at the end, because an effect that disturbed
            // the other axes on its way could still finish on the right angles.
            for (int other = 0; other < 3; ++other)
                if (other != axis) {
                    EXPECT_NEAR(e[other], start[other], 1e-3);
                }
        }
        EXPECT_NEAR(go->transform().localEulerAngles()[axis], 70.0f, 1e-3);
        EXPECT_FALSE(proc->HasEffects());
    }
}

TEST_F(EffectKindsTest, EulerAndQuaternionTurnsLandOnTheirEndRotation) {
    const Vec3 euler(0, 0, 0), eulerTo(30, 200, 10);
    auto xyz = std::make_shared<FxRotateXYZ>(euler, eulerTo, 0.0625f, false);
    const Quat qTo = math::AngleAxis(120, Vec3(0, 1, 1));
    m_proc->AddEffect(xyz);
    Frames(3);
    // Half way in angles: all three interpolated together.
    const float c = std::sin(0.25f * math::c_pi);
    const Quat expectedMid = math::FromEuler(eulerTo * c);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or −1
    // when the two agree; its absolute value accepts both.
    EXPECT_NEAR(std::fabs(glm::dot(m_object->transform().localRotation(), expectedMid)), 1.0f, 1e-5);
    Frames(3);
    EXPECT_NEAR(std::fabs(glm::dot(m_object->transform().localRotation(), math::FromEuler(eulerTo))), 1.0f,
                1e-6);

    m_proc->Add<FxRotateQ>(math::Identity(), qTo, 0.0625f, false);
    Frames(6);
    EXPECT_NEAR(std::fabs(glm::dot(m_object->transform().localRotation(), qTo)), 1.0f, 1e-6);
}

TEST_F(EffectKindsTest, OpacityFadesAGraphicElseAGroupElseNothingAndEndsOnTime) {
    GameObject* image = m_game->world().CreateObject("Image");
    auto* picture = image->AddComponent<Image>();
    picture->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    auto* imageGroup = image->AddComponent<CanvasGroup>();  // the graphic comes first
    GameObject* label = m_game->world().CreateObject("Label");
    auto* text = label->AddComponent<Text>();
    GameObject* panel = m_game->world().CreateObject("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    // Has neither a graphic nor a group to fade. Its effect must still run out, or whatever is
    // queued behind it would wait for good.
    GameObject* bare = m_game->world().CreateObject("Bare");
    for (GameObject* go : {image, label, panel, bare})
        EffectProc::GetProc(go)->Add<FxOpacity>(0.0f, 0.5f, 0.0625f, false);

    const Color textColour = text->color();
    Frames(1);
    EXPECT_EQ(picture->color(), (Color{0.2f, 0.4f, 0.6f, 0.0f}));
    EXPECT_EQ(group->alpha(), 0.0f);
    Frames(5);
    EXPECT_EQ(picture->color(), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(text->color(), (Color{textColour.r, textColour.g, textColour.b, 0.5f}));
    EXPECT_EQ(imageGroup->alpha(), 1.0f);
    EXPECT_EQ(group->alpha(), 0.5f);
    for (GameObject* go : {image, label, panel, bare})
        EXPECT_FALSE(EffectProc::GetProc(go)->HasEffects());
}

TEST_F(EffectKindsTest, MaterialKindsDriveTheirMaterialWhateverTheTarget) {
    auto material = std::make_shared<TestMaterial>();
    auto colour =
        m_proc->Add<FxMaterialColor>(material, Color{0, 0, 0, 0}, Color{1, 0.5f, 0.25f, 1}, 0.0625f, true);
    // The effect holds its material directly, so a target name that matches no child must not keep
    // it from running.
    colour->SetTargetObjName("NoSuchChild");
    m_proc->Add<FxShaderParamFloat>(material, "_Glow", 2.0f, 4.0f, 0.0625f, false);
    Frames(1);
    EXPECT_EQ(material->m_color, (Color{0, 0, 0, 0}));
    EXPECT_EQ(material->GetFloat("_Glow"), 2.0f);
    Frames(5);
    EXPECT_EQ(material->m_color, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(material->GetFloat("_Glow"), 4.0f);
    // A mesh renderer's material fades the renderer's colour, and goes quiet with it.
    GameObject* mesh = m_game->world().CreateObject("Mesh");
    auto* renderer = mesh->AddComponent<MeshRenderer>();
    m_proc->Add<FxMaterialColor>(MeshRendererMaterial::Of(renderer), Color{1, 1, 1, 1}, Color{1, 0, 0, 0.5f},
                                 0.0625f, false);
    Frames(6);
    EXPECT_EQ(renderer->color, (Color{1, 0, 0, 0.5f}));
    // The adapter is made while the renderer exists and outlives it. Afterwards writes to it must
    // have no effect and reads give a default Color.
    auto orphan = MeshRendererMaterial::Of(renderer);
    DestroyImmediate(mesh);
    m_proc->Add<FxMaterialColor>(orphan, Color{}, Color{0, 0, 0, 0}, 0.0f, false);
    Frames(1);
    EXPECT_EQ(orphan->color(), Color{});
    // An absent material is skipped.
    m_proc->Add<FxMaterialColor>(nullptr, Color{}, Color{}, 0.0f, false);
    Frames(1);
    EXPECT_FALSE(m_proc->HasEffects());
}

TEST_F(EffectKindsTest, TriggersActOnceInTheFrameTheirTimeIsUp) {
    for (float duration : {0.0f, 0.125f}) {
        SCOPED_TRACE(duration);
        GameObject* go = m_game->world().CreateObject("Switched");
        GameObject* picture = m_game->world().CreateObject("Picture");
        SpriteFixture sprite(*picture);
        const auto before = sprite.image->sprite();
        EffectProc* proc = EffectProc::GetProc(go);
        proc->Add<FxChangeTexture>(Ref<Image>(sprite.image), sprite.texture, duration, true);
        proc->Add<FxTurnActive>(false, duration, false);
        // A trigger of zero length acts in its first frame; 0.125 s is eight frames after the
        // start, so the ninth.
        const int framesToEnd = duration == 0.0f ? 1 : 9;
        Frames(framesToEnd - 1);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(sprite.image->sprite(), before);
        Frames(1);
        EXPECT_FALSE(go->activeSelf());
        const auto after = sprite.image->sprite();
        // The image gets a new Sprite with the same rect and the other texture; the old Sprite is
        // replaced, not edited.
        ASSERT_NE(after, before);
        EXPECT_EQ(after->texture, sprite.texture);
        EXPECT_EQ(after->rect, Vec4(16, 32, 64, 48));
        // Switched back on by hand, so that a trigger firing a second time would turn the object
        // off again and be noticed.
        go->SetActive(true);
        Frames(3);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(sprite.image->sprite(), after);
    }
}

TEST_F(EffectKindsTest, ChangeTextureWithoutItsImageOrASpriteDoesNothing) {
    GameObject* picture = m_game->world().CreateObject("Picture");
    SpriteFixture sprite(*picture);
    GameObject* empty = m_game->world().CreateObject("Empty");
    auto* blank = empty->AddComponent<Image>();
    m_proc->Add<FxChangeTexture>(Ref<Image>(sprite.image), sprite.texture, 0.0f, true);
    m_proc->Add<FxChangeTexture>(Ref<Image>(blank), sprite.texture, 0.0f, false);
    // Destroyed between queueing and the first frame, so the effect finds its Ref empty when its
    // time is up. The second effect has a live image without a sprite, hence no rect to carry
    // over.
    DestroyImmediate(picture);
    Frames(1);
    EXPECT_FALSE(m_proc->HasEffects());
    EXPECT_EQ(blank->sprite(), nullptr);
}

TEST_F(EffectKindsTest, ScoreCountsUpThroughTheMaskFastFirstThenSlowing) {
    auto* label = m_object->AddComponent<Text>();
    auto score = m_proc->Add<FxScore>(0, 100, "{0}", 1.0f);
    EXPECT_TRUE(score->IsNext());
    EXPECT_EQ(score->Duration(), 1.0f);
    std::vector<int> shown;
    for (int frame = 0; frame < 65; ++frame) {
        Frames(1);
        shown.push_back(std::stoi(label->text()));
    }
    EXPECT_FALSE(m_proc->HasEffects());  // 64 frames of 1/64 s plus the last step
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown[32], 70);  // half the time: sin(45°) = 0.707, truncated
    // The first quarter of the time counts from 0 to 38 (sin 22.5° = 0.383), the last one from 92
    // to 100 (sin 67.5° = 0.924).
    EXPECT_GT(shown[16] - shown[0], shown[64] - shown[48]);
}

TEST(FxScoreMask, FormatsLikeACompositeFormatWithOneArgument) {
    struct Case {
        const char* mask;
        int value;
        const char* expected;  // null: not a valid mask
    };
    // Doubled braces stand for literal ones, a width pads on the left and a negative width on the
    // right. D and N are the number formats accepted here; X is refused, as are a second argument,
    // a name and unbalanced braces.
    const Case cases[] = {
        {"{0}", 42, "42"},
        {"Coins: {0}", -7, "Coins: -7"},
        {"{0} / {0}", 3, "3 / 3"},
        {"{{{0}}}", 5, "{5}"},
        {"{0,5}|{0,-4}|", 12, "   12|12  |"},
        {"{0:D4}", 42, "0042"},
        {"{0:N0}", 1234567, "1,234,567"},
        {"{0:N}", 1000, "1,000.00"},
        {"no number", 1, "no number"},
        {"{1}", 1, nullptr},
        {"{0", 1, nullptr},
        {"}", 1, nullptr},
        {"{0:X}", 1, nullptr},
        {"{x}", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Preset so that a refused mask can be seen to leave the output string untouched.
        std::string out = "unchanged";
        const bool ok = FxScore::FormatMask(c.mask, c.value, out);
        EXPECT_EQ(ok, c.expected != nullptr);
        EXPECT_EQ(out, c.expected ? c.expected : "unchanged");
    }
}

TEST_F(EffectKindsTest, ABrokenScoreMaskIsLoggedOnceAndLeavesTheText) {
    auto* label = m_object->AddComponent<Text>();
    label->SetText("before");
    // Recording begins before the effect is made, so a complaint from any point of its life would
    // be counted. The effect takes five steps with the bad mask, yet one line is expected.
    LogCapture::StartRecording();
    m_proc->Add<FxScore>(0, 10, "{1}", 0.0625f);
    Frames(6);
    const auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "FxScore: the text mask \"{1}\" is not a valid format"),
              1);
    EXPECT_EQ(label->text(), "before");
    EXPECT_FALSE(m_proc->HasEffects());
}

TEST_F(EffectKindsTest, GravityDriftsByAPerFrameVelocityForTwoSeconds) {
    struct Case {
        std::shared_ptr<FxGravity> fx;
        float v0;
    };
    GameObject* other = m_game->world().CreateObject("Other");
    const Case cases[] = {{m_proc->Add<FxGravity>(), 0.2f},
                          {EffectProc::GetProc(other)->Add<FxGravity>(Vec3(0, 1, 0)), 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.fx->Duration(), 2.0f);
        EXPECT_TRUE(c.fx->IsNext());
    }
    m_proc->Add<test_support::RecordingFx>("beside", 1.0f, false, m_log);
    // Gravity has its next flag set, so this recording must be stepped in the same ten frames.
    const int n = 10;
    Frames(n);
    EXPECT_EQ(FramesOf("beside").size(), static_cast<size_t>(n));
    const auto dt = static_cast<float>(c_fxFrame);
    for (const auto& [go, c] : {std::pair{m_object, cases[0]}, std::pair{other, cases[1]}}) {
        // Frame k moves by v0 − 0.5·dt·k.
        const float expected = c.v0 * n - 0.5f * dt * static_cast<float>(n * (n + 1) / 2);
        EXPECT_NEAR(go->transform().position().y, expected, 1e-4);
        EXPECT_NEAR(c.fx->velocity().y, c.v0 - 0.5f * dt * n, 1e-6);
    }
    Frames(118);  // 2 s is 128 frames after the start in frame 1: frame 129 is the last step
    EXPECT_TRUE(m_proc->HasEffects());
    Frames(1);
    EXPECT_FALSE(m_proc->HasEffects());
}

TEST_F(EffectKindsTest, ScaleLoopPulsesForeverBesideWhatFollowsUntilCleared) {
    auto loop = m_proc->Add<FxScaleLoop>(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(loop->IsNext());
    Recording("behind", 0.0625f, false);
    Frames(300);
    EXPECT_EQ(FramesOf("behind").size(), 5u);
    EXPECT_TRUE(m_proc->HasEffects());
    EXPECT_FALSE(loop->IsEnd());
    // Worked out from the loop's own lifetime, so the check holds at whatever point of the pulse
    // the run stops.
    const float expected = 1.0f + std::fabs(std::sin(loop->GetLifeTime() * 3.0f));
    ExpectVec(m_object->transform().localScale(), Vec3(expected));
    m_proc->ClearEffects();
    // Clearing drops the loop where it is: the scale stays at its value of that moment and does
    // not go back to the from value.
    const Vec3 kept = m_object->transform().localScale();
    Frames(5);
    EXPECT_EQ(m_object->transform().localScale(), kept);
}

TEST(FxMoveRigidToTest, MovesAKinematicBodyThroughThePhysicsEngine) {
    test_support::WorldScene scene(nlohmann::json::array(
        {{{"name", "Lift"},
          {"position", {0, 1, 0}},
          {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}}, {{"type", "BoxCollider"}}}}}}));
    ASSERT_TRUE(scene.Start());
    GameObject* lift = scene.Find("Lift");
    auto fx = EffectProc::GetProc(lift)->Add<FxMoveRigidTo>(Vec3(4, 1, 0), 0.1f, false);
    scene.Steps(1);
    ExpectVec(fx->startPos(), Vec3(0, 1, 0));
    scene.Steps(10);
    ExpectVec(lift->transform().position(), Vec3(4, 1, 0), 1e-4f);
    // The body is checked as well as the transform, since moving the transform alone would leave
    // the physics engine's copy behind.
    ExpectVec(lift->GetComponent<Rigidbody>()->position(), Vec3(4, 1, 0), 1e-4f);
}

TEST(FxPlaySoundTest, PlaysItsSoundOnceWhenItsTimeIsUp) {
    test_support::AudioTestRun run(
        nlohmann::json{{"objects",
                        {{{"name", "Sounds"},
                          {"components", {{{"type", "SoundsMan"}}}},
                          {"children", {test_support::SoundObject("coin", "sounds/half.wav")}}},
                         {{"name", "Runner"}}}}});
    ASSERT_TRUE(run.Start());
    run.Frames(1);
    EffectProc::GetProc(run.world().Find("Runner"))->Add<FxPlaySound>("coin", 0.2f, false);
    run.Frames(4);  // starts in the first of these frames; 0.2 s later is the fifth
    EXPECT_EQ(run.CountSounds("coin"), 0);
    run.Frames(1);
    EXPECT_EQ(run.CountSounds("coin"), 1);
    // Enough further frames to show that the finished effect does not play its sound again.
    run.Frames(20);
    EXPECT_EQ(run.CountSounds("coin"), 1);
}

}  // namespace
}  // namespace vx
