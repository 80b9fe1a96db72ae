/*
 * Plays sounds by name from a table that is filled when a manager starts and is shared by the
 * static operations. A request looks up its source, then either starts that source or asks for a
 * copy, so that a running sound is not cut short. The current manager owns the list of copies:
 * requests take expired ones from it, and the frame update silences them. Until a manager has
 * started, the table has no names and requests answer false.
 */
#include "audio_fx/SoundsMan.h"

#include <cmath>
#include <memory>

#include "engine/Engine.h"

namespace vx {

ProcessStatic<std::map<std::string, Ref<AudioSource>>> SoundsMan::m_clips;
ProcessStatic<bool> SoundsMan::m_sfxMute(false);
ProcessStatic<Ref<SoundsMan>> SoundsMan::_instance;

namespace {
const bool s_registered = Registry::Type<SoundsMan>("SoundsMan").Done();

// How long a temporary copy outlives its start.
constexpr float c_copyLifetime = 2.0f;
}  // namespace

void SoundsMan::Awake() {
    _instance = Ref<SoundsMan>(this);
}

void SoundsMan::Start() {
    // Assignment overwrites, so of two children with the same name the later one is kept.
    for (const auto& child : gameObject().children()) {
        if (AudioSource* source = child->GetComponent<AudioSource>())
            (*m_clips)[child->name()] = Ref<AudioSource>(source);
    }
}

AudioSource* SoundsMan::Find(const std::string& name) {
    auto it = m_clips->find(name);
    // An entry outlives its source, but its reference then gives null, so callers need just one
    // test for both cases.
    return it == m_clips->end() ? nullptr : it->second.Get();
}

AudioSource* SoundsMan::MakeCopy(AudioSource& source, float lifetime) {
    GameObject& original = source.gameObject();
    SoundsMan* manager = _instance->Get();
    const double now = Time::time();
    if (manager) {
        // A copy of the same sound whose time is up is stopped (if a long clip still plays) and
        // used again.
        std::erase_if(manager->m_copies, [](const Copy& c) { return !c.source.Get(); });
        // The first expired copy of the same name is taken; copying the settings again drops what
        // an earlier play changed, such as the pitch.
        for (Copy& c : manager->m_copies) {
            if (c.name != original.name() || now < c.until) continue;
            AudioSource* again = c.source.Get();
            again->Stop();
            again->CopySettingsFrom(source);
            again->SetPlayOnAwake(false);
            c.until = now + lifetime;
            return again;
        }
    }
    GameObject* parent = manager ? &manager->gameObject() : nullptr;
    GameObject* copy = original.world().CreateObject(original.name(), parent);
    copy->SetTag(original.tag());
    copy->SetLayer(original.layer());
    copy->transform().SetLocalPosition(original.transform().localPosition());
    copy->transform().SetLocalRotation(original.transform().localRotation());
    copy->transform().SetLocalScale(original.transform().localScale());
    auto sound = std::make_unique<AudioSource>();
    sound->CopySettingsFrom(source);
    // The copy is started by its caller, once.
    sound->SetPlayOnAwake(false);
    auto* added = static_cast<AudioSource*>(copy->AddComponent(std::move(sound)));
    // With a manager the copy is recorded for reuse; without one nothing could find it again, so
    // the world destroys it after its lifetime.
    if (manager)
        manager->m_copies.push_back({Ref<AudioSource>(added), original.name(), now + lifetime});
    else
        original.world().Destroy(copy, lifetime);
    return added;
}

void SoundsMan::Update() {
    // A copy's clip is cut off when its time is up, as if the copy had gone.
    const double now = Time::time();
    for (const Copy& c : m_copies)
        if (AudioSource* copy = c.source.Get(); copy && now >= c.until && copy->isPlaying()) copy->Stop();
}

bool SoundsMan::PlayOn(AudioSource& source, float delay) {
    if (delay > 0)
        source.PlayDelayed(delay);
    else
        source.Play();
    return true;
}

bool SoundsMan::Play(const std::string& name, float delay) {
    if (*m_sfxMute) return false;
    AudioSource* source = Find(name);
    if (!source) return false;
    // The delay is added to the lifetime, or a delayed copy would lose part of its sound: a delay
    // of 0.5 reserves it for 2.5 seconds.
    AudioSource* chosen =
        source->isPlaying() ? MakeCopy(*source, std::max(delay, 0.0f) + c_copyLifetime) : source;
    return PlayOn(*chosen, delay);
}

bool SoundsMan::PlayPitch(const std::string& name, float pitch, float delay) {
    if (*m_sfxMute) return false;
    AudioSource* source = Find(name);
    if (!source) return false;
    AudioSource* copy = MakeCopy(*source, std::max(delay, 0.0f) + c_copyLifetime);
    // The factor goes on the copy alone, so the named source keeps its own pitch for later plays.
    copy->SetPitch(copy->pitch() * pitch);
    return PlayOn(*copy, delay);
}

bool SoundsMan::Stop(const std::string& name) {
    if (*m_sfxMute) return false;
    AudioSource* source = Find(name);
    if (!source) return false;
    if (source->isPlaying()) source->Stop();
    return true;
}

bool SoundsMan::Volume(const std::string& name, float volume) {
    if (*m_sfxMute) return false;
    AudioSource* source = Find(name);
    if (!source) return false;
    source->SetVolume(volume);
    return true;
}

float SoundsMan::GetVolume(const std::string& name) {
    AudioSource* source = Find(name);
    return source ? source->volume() : 0.0f;
}

void SoundsMan::MuteSFX(bool mute) {
    m_sfxMute = mute;
}

Routine SoundsMan::VolumeFade(std::string name, float startVolume, float targetVolume, float fadeTime) {
    float volumeDelta = targetVolume - startVolume;
    float volumeOffset = 0.0f;
    // Comparing magnitudes serves fades in both directions. From 1 to 0 in 0.5 seconds with frames
    // of 0.25, the offset goes to -0.5, then -1, and the loop ends. While muted the writes are
    // skipped but the offset still advances.
    while (std::abs(volumeOffset) < std::abs(volumeDelta)) {
        volumeOffset += volumeDelta / fadeTime * Time::deltaTime();
        Volume(name, startVolume + volumeOffset);
        co_await NextFrame();
    }
    // The last step can overshoot, and equal volumes skip the loop, so the target is written here.
    Volume(name, targetVolume);
}

}  // namespace vx
