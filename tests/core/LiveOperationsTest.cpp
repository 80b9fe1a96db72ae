/*
 * Steps a small two-scene App frame by frame and checks in which frame, or at what real time, the
 * calls given to LiveOperations::RunWithDelay fire. Delays advance while frames run, and Frames()
 * runs them at a sixtieth of a second each, so a frame count places a firing in time. Counting
 * root objects named "LiveOperations" shows whether one host carries the calls, outlasts a scene
 * load and is made again after its destruction or in a new App.
 */
#include "core/LiveOperations.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/ProfileFixture.h"
#include "engine/Engine.h"

namespace vx {
namespace {

using test_support::BootContent;
using test_support::CountRoots;
using test_support::ScratchFolder;

/// Runs a call once, from its first Update.
class CallInUpdate : public Component {
public:
    std::function<void()> call;
    void Update() override {
        // A moved-from std::function has an unspecified state, so the member is emptied
        // explicitly. Without that a later Update could run the call again.
        if (auto c = std::move(call)) {
            call = nullptr;
            c();
        }
    }
};

class LiveOperationsTest : public testing::Test {
protected:
    LiveOperationsTest() : m_content(m_folder.Path() / "content") {
        // Scenes are numbered in the order they are added: "First" is 0 and "Second" is 1, the
        // number later given to LoadScene.
        m_content.AddScene("First", nlohmann::json::array({{{"name", "FirstMarker"}}}));
        m_content.AddScene("Second", nlohmann::json::array({{{"name", "SecondMarker"}}}));
        m_app = std::make_unique<App>(m_content.Config(m_folder.Path() / "data"));
        EXPECT_TRUE(m_app->Start());
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_app->Frame(1.0 / 60.0);
    }

    // Members are destroyed in reverse order, so the App goes before the folder its content and
    // data lie in.
    ScratchFolder m_folder;
    BootContent m_content;
    std::unique_ptr<App> m_app;
};

TEST_F(LiveOperationsTest, ACallFiresInRealTimeAfterASceneLoad) {
    Time::SetTimeScale(0.0f);  // game time stands still; the wait is real time
    struct Fired {
        double realtime;
        int scene;
    };
    std::vector<Fired> fired;
    LiveOperations::RunWithDelay(
        [&] {
            fired.push_back({Time::realtimeSinceStartup(), SceneManager::activeSceneIndex()});
        },
        2.0f);
    // Requested second but due first, so it must be fired[0]. Its -1 marks that the scene is not
    // looked at.
    LiveOperations::RunWithDelay([&] { fired.push_back({Time::realtimeSinceStartup(), -1}); }, 0.5f);
    m_app->LoadScene(1);

    // 119 frames are about 1.98 s, enough for the 0.5 s call alone. Two more make about 2.02 s and
    // bring the other. A call fires on the first frame at or past its due time, hence the
    // tolerance of one frame.
    Frames(119);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0].realtime, 0.5, 1.0 / 60.0 + 1e-6);
    Frames(2);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[1].realtime, 2.0, 1.0 / 60.0 + 1e-6);
    EXPECT_EQ(fired[1].scene, 1);
    EXPECT_NE(m_app->world().Find("SecondMarker"), nullptr);
    Frames(120);
    EXPECT_EQ(fired.size(), 2u) << "each call fires once";
}

TEST_F(LiveOperationsTest, ADelayOfZeroWaitsForTheNextFrame) {
    std::optional<long long> firedFrame;
    long long calledFrame = -1;
    auto* caller = m_app->world().CreateObject("Caller")->AddComponent<CallInUpdate>();
    caller->call = [&] {
        calledFrame = Time::frameCount();
        LiveOperations::RunWithDelay([&] { firedFrame = Time::frameCount(); }, 0.0f);
        EXPECT_FALSE(firedFrame.has_value()) << "never inside the call";
    };
    Frames(1);
    ASSERT_EQ(calledFrame, 1);
    EXPECT_FALSE(firedFrame.has_value()) << "not in the routines of the frame that made the call";
    Frames(1);
    EXPECT_EQ(firedFrame, 2);
}

TEST_F(LiveOperationsTest, OneHostSurvivesSceneLoadsAndBadCallsAreIgnored) {
    bool fired = false;
    LiveOperations::RunWithDelay([&] { fired = true; }, -0.1f);
    LiveOperations::RunWithDelay(nullptr, 1.0f);
    EXPECT_EQ(CountRoots(m_app->world(), "LiveOperations"), 0) << "ignored calls create nothing";

    LiveOperations::RunWithDelay([] {}, 1.0f);
    LiveOperations& host = LiveOperations::Instance();
    LiveOperations::RunWithDelay([] {}, 1.0f);
    m_app->LoadScene(1);
    Frames(3);
    EXPECT_EQ(CountRoots(m_app->world(), "LiveOperations"), 1);
    // The same address shows that the host was kept across the load, not replaced by another of
    // the same name.
    EXPECT_EQ(&LiveOperations::Instance(), &host);

    // A destroyed host is replaced on the next use.
    Destroy(&host.gameObject());
    Frames(1);
    LiveOperations::RunWithDelay([&] { fired = true; }, 0.0f);
    Frames(1);
    EXPECT_TRUE(fired);
    EXPECT_EQ(CountRoots(m_app->world(), "LiveOperations"), 1);
}

TEST_F(LiveOperationsTest, ANewRunHasItsOwnHost) {
    // Gives the first run a host, so that the count of 0 below shows it was not carried over.
    LiveOperations::Instance();
    // Reset first, because a plain assignment would construct the new App while the old one still
    // existed.
    m_app.reset();
    m_app = std::make_unique<App>(m_content.Config(m_folder.Path() / "data"));
    ASSERT_TRUE(m_app->Start());
    EXPECT_EQ(CountRoots(m_app->world(), "LiveOperations"), 0);
    bool fired = false;
    LiveOperations::RunWithDelay([&] { fired = true; }, 0.0f);
    Frames(1);
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace vx
