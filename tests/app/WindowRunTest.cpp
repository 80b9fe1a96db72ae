#include "app/WindowRun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/EngineModule.h"
#include "engine/TestGame.h"
#include "engine/Time.h"
#include "platform/ManualDeviceClock.h"
#include "platform/Services.h"
#include "platform/TrustedClock.h"

namespace vx {
namespace {

TEST(WindowRunTest, WindowPixelsBecomeReferencePixelsFromTheBottomLeft) {
    struct Case {
        float x, y;
        int w, h;
        glm::vec2 expected;
    } cases[] = {
        {0, 0, 540, 960, {0, 1920}},       // top left of the window
        {540, 960, 540, 960, {1080, 0}},   // bottom right
        {270, 480, 540, 960, {540, 960}},  // the middle
        // A window of another shape holds the reference screen whole, centred, at one scale:
        {540, 240, 1080, 480, {540, 960}},    // wide: the middle is still the middle
        {405, 0, 1080, 480, {0, 1920}},       // the reference's top left sits 405 px in
        {0, 480, 1080, 480, {-1620, 0}},      // a point in the bar lies left of the reference
        {270, 50, 540, 1160, {540, 2020}},    // tall: bars above and below
        {-54, 1056, 540, 960, {-108, -192}},  // a drag that left the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " in " << c.w << "x" << c.h);
        glm::vec2 r = WindowToReference(c.x, c.y, c.w, c.h);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

using test_support::TestGame;

class QuitWatch final : public EngineModule {
public:
    explicit QuitWatch(std::atomic<bool>* seen) : m_seen(seen) {}
    void OnQuit() override { *m_seen = true; }

private:
    std::atomic<bool>* m_seen;
};

// A window run that the test drives with SDL events from another thread (SDL_PushEvent is safe
// there): the window goes to the background for a second, comes back, and is closed.
TEST(WindowRunTest, GameTimeStopsInTheBackgroundTheTrustedClockIsToldAndClosingQuits) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
    std::string why;
    ASSERT_TRUE(StartVideo(&why)) << why;
    {
        std::unique_ptr<GameWindow> window = GameWindow::Open("pause test", 64, 64, &why);
        ASSERT_TRUE(window) << why;
        TestGame game;
        ManualDeviceClock device(1'800'000'000'000);
        auto trustedFile = game.Folder() / TrustedClock::c_fileName;
        Services::Set<TrustedClock>(std::make_unique<TrustedClock>(device, game.Folder()));
        std::atomic<bool> quitSeen{false};
        game.app().AddModule(std::make_unique<QuitWatch>(&quitSeen));

        const Uint32 windowId = SDL_GetWindowID(window->handle());
        auto push = [windowId](Uint32 type, Uint8 windowEvent = 0) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_WINDOWEVENT) {
                e.window.windowID = windowId;
                e.window.event = windowEvent;
            }
            SDL_PushEvent(&e);
        };
        auto started = std::chrono::steady_clock::now();
        std::thread driver([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            push(SDL_QUIT);
        });
        WindowRunOptions options;
        int code = RunWindowed(game.app(), *window, options);
        driver.join();
        double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        EXPECT_EQ(code, 0);
        EXPECT_TRUE(quitSeen);  // closing the window ends the run as a quit does
        EXPECT_GT(Time::frameCount(), 2);
        // About a second of the run was spent in the background, which is no game time.
        EXPECT_LT(Time::time(), real - 0.5) << "real " << real;
        EXPECT_TRUE(std::filesystem::exists(trustedFile));  // saved when the window went away
        Services::Remove<TrustedClock>();
    }
    StopVideo();
}

}  // namespace
}  // namespace vx
