/*
 * Checks how one analytics call is printed, traced and passed on to the engine, mobile and social
 * services. Recording fakes registered in Services write to a shared journal, which shows the
 * order of calls across services. The fixture turns on log recording and the debug build before
 * each test and resets this process-wide state afterwards. Tests that need a running game build a
 * ServicesTestApp over a scratch folder, and a second app over the same folder stands for a new
 * process.
 */
#include "services/Analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "services/AppMetricaAnalytics.h"
#include "services/FBMan.h"
#include "services/ServicesTestApp.h"
#include "services/SocialSdkService.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using test_support::ScratchFolder;
using test_support::ServicesTestApp;

// Each fake writes "<service>:<event>" into one shared journal, so the order across services shows.
struct Journal {
    std::vector<std::string> calls;
    // Kept only to compare addresses or test for null. The tests never read through these
    // pointers, so the parameters need not outlive the send.
    std::vector<const AnalyticsParams*> params;
};

class RecordingEngine final : public EngineAnalyticsSink {
public:
    explicit RecordingEngine(Journal& j) : m_journal(j) {}
    void SendEvent(std::string_view name, const AnalyticsParams* params) override {
        m_journal.calls.push_back("engine:" + std::string(name));
        m_journal.params.push_back(params);
    }

private:
    Journal& m_journal;
};

class RecordingMobile final : public MobileAnalyticsSink {
public:
    explicit RecordingMobile(Journal& j) : m_journal(j) {}
    void Activate(const MobileAnalyticsConfig& config) override {
        m_journal.calls.push_back("mobile:activate");
        // Copies the settings, so a test can look at them after the call has returned.
        last = config;
    }
    void SetUserProfileID(std::string_view id) override {
        m_journal.calls.push_back("mobile:profile=" + std::string(id));
    }
    void SendEvent(std::string_view name, const AnalyticsParams* params) override {
        m_journal.calls.push_back("mobile:" + std::string(name));
        m_journal.params.push_back(params);
    }
    MobileAnalyticsConfig last;

private:
    Journal& m_journal;
};

class RecordingSocial final : public SocialSdkSink {
public:
    explicit RecordingSocial(Journal& j) : m_journal(j) {}
    // Reports itself as started, so the tests with this fake see social events from the first send
    // on. The real start sequence is covered by the last test.
    bool IsInitialized() const override { return true; }
    void Initialize(std::function<void()>) override {}
    void ActivateApp() override { m_journal.calls.push_back("social:activate"); }
    void LogAppEvent(std::string_view name, std::optional<double> value,
                     const AnalyticsParams* params) override {
        // The suffix makes an unexpected numeric value visible: an event sent with one would no
        // longer match the plain name in the expected calls.
        m_journal.calls.push_back("social:" + std::string(name) + (value ? "+value" : ""));
        m_journal.params.push_back(params);
    }

private:
    Journal& m_journal;
};

class AnalyticsTest : public testing::Test {
protected:
    void SetUp() override {
        LogCapture::StartRecording();
        Debug::SetDebugBuild(true);
    }
    // Undoes process-wide state that would leak into the next test. The fakes hold a reference to
    // m_journal, and this runs while the fixture and its journal still exist.
    void TearDown() override {
        Debug::SetDebugBuild(false);
        LogCapture::StopRecording();
        Services::Clear();
    }
    void InstallFakes() {
        Services::Set<EngineAnalyticsSink>(std::make_unique<RecordingEngine>(m_journal));
        // Services owns the fake. m_mobile is only a view of it, and a second InstallFakes points
        // it at the new one.
        m_mobile = Services::Set<MobileAnalyticsSink>(std::make_unique<RecordingMobile>(m_journal));
        Services::Set<SocialSdkSink>(std::make_unique<RecordingSocial>(m_journal));
    }
    Journal m_journal;
    RecordingMobile* m_mobile = nullptr;
};

// Of three sends only the first is printed: the second has no parameters, and the third comes
// after the debug build was switched off.
TEST_F(AnalyticsTest, DevelopmentBuildPrintsOneTextPerEventWithParameters) {
    Analytics::SendEvent("level_start", "is_level_restart", false, "level_number", 3);
    Analytics::SendEvent("game_start");
    Debug::SetDebugBuild(false);
    Analytics::SendEvent("level_start", "is_level_restart", true, "level_number", 4);

    EXPECT_EQ(LogCapture::Recorded(),
              std::vector<std::string>{"event: level_start\nis_level_restart False\nlevel_number 3"});
}

TEST_F(AnalyticsTest, ValuesPrintInTheirDefaultTextForm) {
    struct Case {
        AnalyticsValue value;
        const char* text;
    };
    // A whole double prints without a fraction or exponent, 0.1 prints without rounding digits,
    // and null gives an empty text.
    const Case cases[] = {
        {true, "True"},         {-7, "-7"},    {1773144000.0, "1773144000"}, {2.5, "2.5"}, {0.1, "0.1"},
        {"Level 4", "Level 4"}, {nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.ToText(), c.text);
}

TEST_F(AnalyticsTest, EveryEventGoesToTheThreeServicesInOrderWithTheSameParameters) {
    InstallFakes();
    Analytics::SendEvent("level_completed", "is_level_skip", false, "time_to_win", 59, "version", "0.1.0");
    Analytics::SendEvent("game_start");

    EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"engine:level_completed", "mobile:level_completed",
                                                         "social:level_completed", "engine:game_start",
                                                         "mobile:game_start", "social:game_start"}));
    // Each event adds three entries, one per service: 0 to 2 belong to level_completed and 3 to 5
    // to game_start. Equal addresses show that all three services got the same object.
    ASSERT_NE(m_journal.params[0], nullptr);
    EXPECT_EQ(m_journal.params[0], m_journal.params[1]);
    EXPECT_EQ(m_journal.params[1], m_journal.params[2]);
    // An event without parameters passes null, not an empty list, so a sink has to allow for it.
    EXPECT_EQ(m_journal.params[3], nullptr);
}

TEST_F(AnalyticsTest, ARepeatedParameterNameSendsNothingAndLogsAnError) {
    test_support::ExpectErrorLog("the parameter 'day' is given twice");
    InstallFakes();
    Analytics::SendEvent("level_load", "day", 0, "level_number", 2, "day", 1);

    EXPECT_TRUE(m_journal.calls.empty());
    // One entry in all: although the debug build is on, the refused event is not printed either,
    // only the error.
    ASSERT_EQ(LogCapture::Recorded().size(), 1u);
    EXPECT_NE(LogCapture::Recorded()[0].find("'day' is given twice"), std::string::npos);
}

TEST_F(AnalyticsTest, TheMobileServiceStartsOncePerProcessWithTheGameSettings) {
    // Declared outside the inner block so that both runs use the same folder.
    ScratchFolder folder;
    {
        ServicesTestApp run(folder);
        InstallFakes();
        Analytics::Initialize();
        run.app().world().CreateObject("Analytics")->AddComponent<Analytics>();
        run.Run(0.1);
        // The third chance to start the service, after the direct call and the component. The
        // journal must still show a single activation.
        Analytics::Initialize();
        EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"mobile:activate", "mobile:profile="}));

        const MobileAnalyticsConfig& config = m_mobile->last;
        EXPECT_EQ(config.apiKey, "5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54");
        EXPECT_EQ(config.sessionTimeoutSeconds, 300);
        EXPECT_TRUE(config.crashReporting);
        EXPECT_FALSE(config.locationTracking);
        EXPECT_TRUE(config.statisticsSending);
        EXPECT_FALSE(config.handleFirstActivationAsUpdate);

        // Each start of a scene with the mobile service's own component activates it again.
        m_journal.calls.clear();
        run.app().world().CreateObject("AppMetrica")->AddComponent<AppMetricaAnalytics>();
        run.Run(0.1);
        EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"mobile:activate", "mobile:profile="}));
    }
    // A new process starts the service again.
    ServicesTestApp relaunch(folder);
    InstallFakes();
    // The journal belongs to the fixture and still holds the calls of the first run.
    m_journal.calls.clear();
    Analytics::Initialize();
    EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"mobile:activate", "mobile:profile="}));
}

TEST_F(AnalyticsTest, TheTraceKeepsTheParametersInOrderWithTheirKinds) {
    ScratchFolder folder;
    ServicesTestApp run(folder);
    Analytics::SendEvent("level_start", "is_level_restart", true, "level_number", 3, "event_timestamp",
                         1773144000.0, "level_name", "Level3");
    Analytics::SendEvent("game_start");

    // Parameters are written as name and value pairs in an array, which keeps their order. The
    // stamp keeps its ".0", so a reader can tell a double from an integer such as the 3 of
    // level_number.
    EXPECT_NE(run.TraceText().find(
                  R"("kind":"event","name":"level_start","params":[["is_level_restart",true],)"
                  R"(["level_number",3],["event_timestamp",1773144000.0],["level_name","Level3"]])"),
              std::string::npos)
        << run.TraceText();
    EXPECT_NE(run.TraceText().find(R"("kind":"event","name":"game_start","params":[])"), std::string::npos);
}

TEST_F(AnalyticsTest, TheSocialSdkGetsNoEventsUntilItsStartHasCompleted) {
    ScratchFolder folder;
    ServicesTestApp run(folder);
    // Only the engine and mobile fakes write here. The social side is the real SocialSdkService,
    // whose events are read back from its file.
    Journal others;
    Services::Set<EngineAnalyticsSink>(std::make_unique<RecordingEngine>(others));
    Services::Set<MobileAnalyticsSink>(std::make_unique<RecordingMobile>(others));
    auto* social =
        Services::Set<SocialSdkSink>(std::make_unique<SocialSdkService>(run.DataDir(), nullptr, ""));

    FBMan::Instance().InitFB();
    // Sent between the start request and its completion. The other two services get it, but the
    // social one drops it instead of holding it back for later.
    Analytics::SendEvent("level_load", "level_number", 1);
    EXPECT_FALSE(social->IsInitialized());
    social->Update();  // the next frame: the start completes and the app is recorded as opened
    Analytics::SendEvent("level_start", "level_number", 1);

    EXPECT_EQ(others.calls, (std::vector<std::string>{"engine:level_load", "mobile:level_load",
                                                      "engine:level_start", "mobile:level_start"}));
    std::ifstream in(run.DataDir() / SocialSdkService::c_eventsFileName);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(nlohmann::json::parse(line)["name"]);
    // The file has one JSON object per line. The opening of the app comes first, and level_load is
    // missing even though the start has completed by now.
    EXPECT_EQ(names, (std::vector<std::string>{"fb_mobile_activate_app", "level_start"}));
}

}  // namespace
}  // namespace vx
