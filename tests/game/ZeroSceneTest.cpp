/*
 * Launches the game from a boot scene that holds just a ZeroScene component and checks what the
 * launch leaves behind: the order of the service calls, the active level scene, the stored level
 * and the "Boot:" log lines. The fixture writes a small content folder with four bare levels and
 * points the service hooks at recorders that share one list. The saved level has to be stored
 * before the app starts, because the boot scene hands over while it awakens.
 */
#include "game/ZeroScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Interaction.h"
#include "core/ProfileFixture.h"
#include "core/SaveData.h"
#include "engine/Engine.h"

namespace vx {
namespace {

using nlohmann::json;

class ZeroSceneTest : public test_support::ProfileTest {
protected:
    ZeroSceneTest() : m_content(m_folder.Path() / "content") {
        m_content.AddScene(
            "Boot",
            json::array({{{"name", "Boot"}, {"components", json::array({{{"type", "ZeroScene"}}})}}}));
        // The levels are added in order right after the boot scene, so scene index and level
        // number agree: a saved level 4 is expected as active scene index 4.
        for (int level = 1; level <= 4; ++level)
            m_content.AddScene("Level" + std::to_string(level), json::array({{{"name", "Course"}}}));
    }
    void SetUp() override {
        ProfileTest::SetUp();
        BootHooksRecordInto(m_calls);
    }

    // The hooks keep a reference to the list, so it must outlive every launch that may call them.
    // It is not cleared between launches.
    static void BootHooksRecordInto(std::vector<std::string>& calls) {
        BootHooks::initAds = [&calls] {
            calls.push_back("AdsNetwork.InitAds");
            // Arming the automatic-advert timer is the profile's first use.
            Interaction::Instance().SetTimer("AutoRewarded", 120);
        };
        BootHooks::adsInit = [&calls] { calls.push_back("ADs.Init"); };
        BootHooks::analyticsInitialize = [&calls] { calls.push_back("Analytics.Initialize"); };
        BootHooks::socialInit = [&calls] { calls.push_back("FBMan.InitFB"); };
    }

    /// A launch of the game from the boot scene with `savedLevel` stored (none when 0 is not wanted).
    void Boot(std::optional<int> savedLevel) {
        m_app = std::make_unique<App>(m_content.Config(Data()));
        WireServices("2026-12-23T10:00:00");
        // Only nullopt skips the write. A 0 is stored like any other number, which makes it a
        // different case from a fresh install.
        if (savedLevel) SaveData::SetLevel(*savedLevel);
        LogCapture::StartRecording();
        ASSERT_TRUE(m_app->Start());
        // The boot scene hands over as it awakens, before any game time passes.
        EXPECT_EQ(Time::time(), 0.0);
        m_app->RunFor(0.05);
    }

    void TearDown() override {
        ProfileTest::TearDown();
        m_app.reset();
    }

    test_support::BootContent m_content;
    std::unique_ptr<App> m_app;
    std::vector<std::string> m_calls;
};

TEST_F(ZeroSceneTest, BootStartsTheServicesThenLoadsTheSavedLevel) {
    Boot(4);
    EXPECT_EQ(m_app->activeSceneIndex(), 4);
    EXPECT_EQ(m_calls, std::vector<std::string>(
                           {"AdsNetwork.InitAds", "ADs.Init", "Analytics.Initialize", "FBMan.InitFB"}));
    EXPECT_TRUE(Interaction::Instance().HasTimer("AutoRewarded"));
    EXPECT_TRUE(SaveData::HasParam("first_start_day"));
    EXPECT_TRUE(Interaction::Instance().InitAll()) << "already done by the boot";
    EXPECT_TRUE(test_support::RecordedStartingWith("Boot:").empty());
}

TEST_F(ZeroSceneTest, AFreshInstallStartsAtLevelOne) {
    Boot(std::nullopt);
    EXPECT_EQ(m_app->activeSceneIndex(), 1);
    EXPECT_TRUE(test_support::RecordedStartingWith("Boot:").empty());
}

TEST_F(ZeroSceneTest, ASavedLevelOutsideTheGameContinuesAtLevelOne) {
    // 0 and 5 lie just outside the levels 1 to 4, 99 and -3 far outside.
    for (int saved : {0, 5, 99, -3}) {
        SCOPED_TRACE(saved);
        Boot(saved);
        EXPECT_EQ(m_app->activeSceneIndex(), 1);
        EXPECT_EQ(SaveData::Level(), 1);
        EXPECT_EQ(test_support::RecordedStartingWith("Boot:"),
                  std::vector<std::string>(
                      {"Boot: the saved level " + std::to_string(saved) +
                       " is not a level of this game (levels 1 to 4); continuing at level 1"}));
        LogCapture::StopRecording();
        EndLaunch();
        // Dropped before the next pass, since Boot() builds the new app before its assignment
        // would release the old one.
        m_app.reset();
    }
}

TEST_F(ZeroSceneTest, BootGoesOnWithoutServicesThatAreMissing) {
    // SetUp has already installed the recorders, so they must be removed before the launch.
    test_support::ClearBootHooks();
    Boot(2);
    EXPECT_EQ(m_app->activeSceneIndex(), 2);
    EXPECT_EQ(
        test_support::RecordedStartingWith("The advertising service (AdsNetwork.InitAds) is not available")
            .size(),
        1u);
}

}  // namespace
}  // namespace vx
