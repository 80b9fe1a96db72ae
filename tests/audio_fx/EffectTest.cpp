/*
 * Drives a queue of effects on one game object frame by frame and checks which effect steps in
 * which frame and with what coefficient. Effects made by Recording write their steps to m_log, and
 * FramesOf reads the frame numbers back from it; effects handed straight to AddEffect leave no
 * entry there. A frame is 1/64 s, so 0.125 s is 8 frames. An effect at the head of the queue takes
 * its first step in frame 1 with no time elapsed, which is why the last step falls one frame later
 * than the length suggests.
 */
#include "audio_fx/Effect.h"

#include <cmath>

#include <gtest/gtest.h>

#include "audio_fx/EffectFixture.h"
#include "audio_fx/EffectProc.h"

namespace vx {
namespace {

using test_support::EffectRun;
using test_support::FrameRange;

using EffectProcTest = EffectRun;

TEST_F(EffectProcTest, CoefficientEasesOutFromZeroToExactlyOneWithAnExtraStepAtTheEnd) {
    auto fx = Recording("a", 0.125f, false);  // 8 frames
    Frames(12);
    // Eight frames of length give nine steps, from zero elapsed in frame 1 to the full 0.125 s in
    // frame 9. The ASSERT also guards the fixed indexes into m_log below.
    ASSERT_EQ(FramesOf("a"), FrameRange(1, 9));
    EXPECT_EQ(fx->starts, 1);
    EXPECT_EQ(m_log.front().coeff, 0.0f);
    // The curve is sin(t * pi / 2). Entry 4 has run 4 of 8 frames, so t is 0.5 and the value about
    // 0.707, above the 0.5 of a straight line.
    EXPECT_NEAR(m_log[4].coeff, std::sin(0.25f * math::c_pi), 1e-6);   // half way through
    EXPECT_NEAR(m_log[2].coeff, std::sin(0.125f * math::c_pi), 1e-6);  // a quarter: ease-out
    EXPECT_FALSE(m_log[7].ended);
    EXPECT_EQ(m_log.back().coeff, 1.0f);
    EXPECT_TRUE(m_log.back().ended);
    EXPECT_FALSE(m_proc->HasEffects());
}

TEST_F(EffectProcTest, AWaitingEffectStartsInTheFrameTheOneBeforeItEnds) {
    Recording("a", 0.0625f, false);  // 4 frames
    Recording("b", 0.0625f, false);
    Frames(12);
    EXPECT_EQ(FramesOf("a"), FrameRange(1, 5));
    EXPECT_EQ(FramesOf("b"), FrameRange(5, 9));
    // In the shared frame, a's last step comes first and b starts from zero.
    ASSERT_EQ(m_log[4].name, "a");
    EXPECT_EQ(m_log[4].coeff, 1.0f);
    ASSERT_EQ(m_log[5].name, "b");
    EXPECT_EQ(m_log[5].coeff, 0.0f);
}

TEST_F(EffectProcTest, AnEffectWithNextRunsBesideTheOnesBehindItAndThoseChainOnWhileItRuns) {
    // The last argument, true here, lets the effects behind start without waiting. So b shares
    // frame 1 with the long effect, while c, queued behind b's false, waits until b ends in frame
    // 5.
    Recording("long", 0.25f, true);  // 16 frames
    Recording("b", 0.0625f, false);  // 4 frames
    Recording("c", 0.0625f, false);
    Frames(20);
    EXPECT_EQ(FramesOf("long"), FrameRange(1, 17));
    EXPECT_EQ(FramesOf("b"), FrameRange(1, 5));
    EXPECT_EQ(FramesOf("c"), FrameRange(5, 9));
}

TEST_F(EffectProcTest, AZeroLengthEffectStepsOnceInItsStartFrameAndTheNextFollowsAtOnce) {
    Recording("zero", 0.0f, false);
    Recording("b", 0.0625f, false);
    // A single frame is enough for both: the zero-length effect starts, steps and ends, and the
    // same walk goes on to start b.
    Frames(1);
    EXPECT_EQ(FramesOf("zero"), FrameRange(1, 1));
    EXPECT_EQ(FramesOf("b"), FrameRange(1, 1));
    Frames(10);
    EXPECT_EQ(FramesOf("zero").size(), 1u);
}

TEST_F(EffectProcTest, AnEndlessEffectHoldsBackWhatIsBehindItUntilTheQueueIsCleared) {
    auto endless = Recording("endless", -1.0f, false);
    auto behind = Recording("behind", 0.0625f, false);
    Frames(200);
    EXPECT_EQ(FramesOf("endless").size(), 200u);
    EXPECT_FALSE(behind->isStarted());
    EXPECT_EQ(behind->GetLifeTime(), 0.0f);
    // Only the waiting effect's 0.0625 s is counted; the negative length in front of it must not
    // be added or subtracted.
    EXPECT_EQ(m_proc->TotalTimeToEnd(), 0.0625f);
    for (const auto& s : m_log)
        EXPECT_EQ(s.coeff, 0.0f);

    m_proc->ClearEffects();
    EXPECT_FALSE(m_proc->HasEffects());
    EXPECT_EQ(m_proc->BackEffect(), nullptr);
    Frames(5);
    EXPECT_EQ(m_log.size(), 200u);
}

TEST_F(EffectProcTest, TimeLeftCountsWaitingEffectsWholeAndEndlessOnesNothing) {
    Recording("a", 0.1f, false);
    Recording("b", 0.1f, false);
    EXPECT_FLOAT_EQ(m_proc->TotalTimeToEnd(), 0.2f);
    Recording("endless", -5.0f, true);
    EXPECT_FLOAT_EQ(m_proc->TotalTimeToEnd(), 0.2f);
    Frames(5);  // a has run 4 frames since its start in frame 1
    // The start frame adds no elapsed time, so five frames use up 4/64 = 0.0625 s and leave about
    // 0.1375 s.
    EXPECT_NEAR(m_proc->TotalTimeToEnd(), 0.2f - 4 * test_support::c_fxFrame, 1e-6);
}

TEST_F(EffectProcTest, GetProcAddsOneProcessorAndAddEffectAimsTheEffectAtItsObject) {
    EXPECT_EQ(EffectProc::GetProc(m_object), m_proc);
    EXPECT_EQ(m_object->GetComponents<EffectProc>().size(), 1u);
    EXPECT_EQ(EffectProc::GetProc(nullptr), nullptr);

    GameObject* other = m_game->world().CreateObject("Other");
    auto fx = std::make_shared<Effect>(1.0f);
    // A target set beforehand is replaced by the processor's own object when the effect is added.
    fx->SetTargetObj(other);
    EXPECT_EQ(m_proc->AddEffect(fx), fx);
    EXPECT_EQ(fx->GetTargetObj(), m_object);
    EXPECT_EQ(m_proc->BackEffect(), fx);
}

TEST_F(EffectProcTest, ANamedChildIsTheTargetOnlyOnceItExistsAndIsThenKept) {
    auto fx = m_proc->AddEffect(std::make_shared<Effect>(1.0f));
    fx->SetTargetObjName("Icon");
    m_game->world().CreateObject("Label", m_object);
    EXPECT_EQ(fx->GetTargetObj(), nullptr);
    // Asked twice on purpose: a failed lookup must not be remembered, or the child created below
    // would not be found.
    EXPECT_EQ(fx->GetTargetObj(), nullptr);
    GameObject* icon = m_game->world().CreateObject("Icon", m_object);
    EXPECT_EQ(fx->GetTargetObj(), icon);
    GameObject* grandchild = m_game->world().CreateObject("Deep", icon);
    fx->SetTargetObjName("Deep");  // direct children only
    EXPECT_EQ(fx->GetTargetObj(), nullptr);
    (void)grandchild;
}

TEST_F(EffectProcTest, EffectsEndWithTheirDestroyedObject) {
    auto fx = Recording("a", 1.0f, false);
    Frames(3);
    DestroyImmediate(m_object);
    Frames(3);
    // One second is 64 frames, so the effect stops at frame 3 because its object is gone, not
    // because it ran out.
    EXPECT_EQ(FramesOf("a"), FrameRange(1, 3));
    EXPECT_EQ(fx->GetTargetObj(), nullptr);
}

TEST_F(EffectProcTest, AStepThatDestroysItsObjectEndsTheWalk) {
    class Destroying final : public Effect {
    public:
        // With true as the second argument the walk would go on to the effect behind in the same
        // frame, so the empty log shows that the destruction stopped it.
        Destroying() : Effect(1.0f, true) {}
        void Update() override { DestroyImmediate(GetTargetObj()); }
    };
    m_proc->AddEffect(std::make_shared<Destroying>());
    auto behind = Recording("behind", 1.0f, false);
    Frames(2);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(behind->GetTargetObj(), nullptr);
}

TEST_F(EffectProcTest, AStepThatClearsTheQueueStopsTheWalk) {
    class Clearing final : public Effect {
    public:
        explicit Clearing(EffectProc* proc) : Effect(1.0f, true), m_proc(proc) {}
        // The test keeps no shared_ptr to this effect, so the step also drops the queue's hold on
        // the very effect that is running.
        void Update() override { m_proc->ClearEffects(); }

    private:
        EffectProc* m_proc;
    };
    m_proc->AddEffect(std::make_shared<Clearing>(m_proc));
    Recording("behind", 1.0f, false);
    Frames(2);
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(m_proc->HasEffects());
}

}  // namespace
}  // namespace vx
