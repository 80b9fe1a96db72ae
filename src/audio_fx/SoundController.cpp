/*
 * Plays three fixed AudioSources, each behind its own conditions, and reports unset ones when the
 * component is created. The jump and fall sounds are linked through m_fallIsPlayed: a fall sound
 * sets it, and a jump sound or SetFalse clears it, which lets the next landing be heard. The
 * registration makes the fields and handlers reachable by name.
 */
#include "audio_fx/SoundController.h"

#include "engine/Log.h"
#include "engine/Registry.h"

namespace vx {

Ref<SoundController> SoundController::Instance;

namespace {
const bool s_registered = Registry::Type<SoundController>("SoundController")
                              .Field("m_jump", &SoundController::m_jump)
                              .Field("m_fall", &SoundController::m_fall)
                              .Field("m_congratulation", &SoundController::m_congratulation)
                              .Handler("PlayJump", &SoundController::PlayJump)
                              .Handler("PlayFall", &SoundController::PlayFall)
                              .Handler("PlayCongrats", &SoundController::PlayCongrats)
                              .Handler("SetFalse", &SoundController::SetFalse)
                              .Done();

// A function-local static is built on first use, so a reader can be installed during another
// file's static initialisation without depending on the order.
std::function<bool()>& GroundedReader() {
    static std::function<bool()> reader;
    return reader;
}

constexpr float c_jumpVolume = 1.0f;
constexpr float c_fallVolume = 0.25f;
constexpr float c_congratulationVolume = 1.0f;
}  // namespace

void SoundController::SetGroundedReader(std::function<bool()> reader) {
    GroundedReader() = std::move(reader);
}

void SoundController::Awake() {
    Instance = Ref<SoundController>(this);
    const std::string where = "SoundController on '" + gameObject().Path() + "': ";
    if (!m_jump) Debug::LogError(where + "m_jump is not set; the jump makes no sound");
    if (!m_fall) Debug::LogError(where + "m_fall is not set; landings make no sound");
    if (!m_congratulation)
        Debug::LogError(where + "m_congratulation is not set; completing the level makes no sound");
}

void SoundController::PlayJump() {
    AudioSource* jump = m_jump.Get();
    if (!jump || jump->isPlaying()) return;
    const auto& grounded = GroundedReader();
    if (grounded && !grounded()) return;
    jump->SetVolume(c_jumpVolume);
    jump->Play();
    // Cleared only when the jump sound really starts: a call that returned early above leaves the
    // flag as it was.
    m_fallIsPlayed = false;
}

void SoundController::PlayFall(bool isForced) {
    AudioSource* fall = m_fall.Get();
    if (!fall || fall->isPlaying()) return;
    // Forcing lifts only the once-per-jump rule; the test above still keeps a playing fall sound
    // from restarting.
    if (m_fallIsPlayed && !isForced) return;
    fall->SetVolume(c_fallVolume);
    fall->Play();
    m_fallIsPlayed = true;
}

void SoundController::PlayCongrats() {
    AudioSource* congratulation = m_congratulation.Get();
    if (!congratulation || congratulation->isPlaying()) return;
    congratulation->SetVolume(c_congratulationVolume);
    congratulation->Play();
}

void SoundController::SetFalse() {
    m_fallIsPlayed = false;
}

}  // namespace vx
