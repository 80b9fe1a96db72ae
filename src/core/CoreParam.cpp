/*
 * Applies the launch options to a new instance, does the process-wide start-up work if no instance
 * has done it yet, and then optionally starts a routine that plays through a level by itself. That
 * routine reaches the menus and the level state only through AutoPlayHooks; a step whose hook is
 * empty is skipped and the rest goes on.
 */
#include "core/CoreParam.h"

#include "core/BootHooks.h"
#include "engine/Engine.h"
#include "platform/LaunchFlags.h"

namespace vx {

namespace {

ProcessStatic<Ref<CoreParam>> _instance;
ProcessStatic<bool> m_isInit(false);

const bool s_registered = Registry::Type<CoreParam>("CoreParam")
                              .Field("AppMetrica", &CoreParam::AppMetrica)
                              .Field("FpsTool", &CoreParam::FpsTool)
                              .Field("m_isAutoPlay", &CoreParam::m_isAutoPlay)
                              .Field("m_showFpsTool", &CoreParam::m_showFpsTool)
                              .Field("m_showDevMenu", &CoreParam::m_showDevMenu)
                              .Done();

void CallOrWarn(const std::function<void()>& hook, const char* what) {
    if (hook) {
        hook();
    } else {
        Debug::LogWarning(std::string("Automatic play: ") + what +
                          " is not available in this scene; skipped");
    }
}

}  // namespace

CoreParam::CoreParam() {
    *_instance = this;
}

CoreParam* CoreParam::Instance() {
    return _instance->Get();
}

bool CoreParam::IsInitDone() {
    return *m_isInit;
}

void CoreParam::Awake() {
    // The options can only switch a flag on, and they are applied before the m_isAutoPlay test
    // below so that --autoplay takes effect on this instance.
    if (LaunchFlags::Current().devMenu) m_showDevMenu = true;
    if (LaunchFlags::Current().autoplay) m_isAutoPlay = true;
    Init();
    if (m_isAutoPlay) StartRoutine(StartAutoPlay());
}

void CoreParam::Init() {
    // An instance created later returns here, so its own FpsTool and m_showFpsTool have no effect.
    if (*m_isInit) return;
    *m_isInit = true;
    if (m_showFpsTool && FpsTool) {
        if (GameObject* overlay = Instantiate(*FpsTool, Vec3(0), math::Identity()))
            overlay->DontDestroyOnLoad();
    }
    Time::SetTargetFrameRate(c_targetFrameRate);
}

Routine CoreParam::StartAutoPlay() {
    float firstWait = Random::Range(1.0f, 2.0f);
    float playTime = Random::Range(10.0f, 20.0f);
    float pause = Random::Range(1.0f, 3.0f);
    int jumps = Random::Range(10, 50);

    co_await WaitSeconds{firstWait};
    CallOrWarn(AutoPlayHooks::pressPlay, "the play button");
    // Tested once outside the loop, so an empty hook gives one warning instead of one per jump.
    // Nothing in the loop waits, so all the jumps are counted within a single frame.
    if (AutoPlayHooks::jump) {
        for (int i = 0; i < jumps; ++i)
            AutoPlayHooks::jump(1);
    } else {
        Debug::LogWarning("Automatic play: the jump counter is not available in this scene; skipped");
    }
    co_await WaitSeconds{playTime};
    CallOrWarn(AutoPlayHooks::completeLevel, "completing the level");
    co_await WaitSeconds{pause};
    CallOrWarn(AutoPlayHooks::pressNext, "the next-level button");
}

}  // namespace vx
