/*
 * Moves a playing time forward and poses bones from the clip at that time. Update or FixedUpdate,
 * whichever animatePhysics picks, calls Advance, which either binds or adds time and then has
 * Evaluate write the sampled transforms. The bindings are a cache made for m_boundClip, rebuilt
 * when the clip differs or a bound bone is gone.
 */
#include "engine/animation/Animator.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/Time.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<Animator>("Animator")
                              .Field("runtimeAnimatorController", &Animator::runtimeAnimatorController)
                              .Field("speed", &Animator::speed)
                              .Field("animatePhysics", &Animator::animatePhysics)
                              .Done();
}  // namespace

void Animator::Play(std::shared_ptr<const AnimationClip> clip) {
    runtimeAnimatorController = std::move(clip);
    m_time = 0;
    Evaluate();
}

void Animator::OnEnable() {
    m_time = 0;
    m_boundClip = nullptr;  // bones may have come or gone while disabled
}

void Animator::Update() {
    if (!animatePhysics) Advance(Time::deltaTime());
}

void Animator::FixedUpdate() {
    if (animatePhysics) Advance(Time::fixedDeltaTime());
}

void Animator::Advance(float seconds) {
    if (!runtimeAnimatorController) return;
    // The call that binds adds no time, so after OnEnable the first pose is the one at 0 seconds.
    if (m_boundClip != runtimeAnimatorController) {
        // A clip set through the field starts from its beginning.
        if (m_boundClip) m_time = 0;
        Bind();
    } else {
        m_time += static_cast<double>(seconds) * speed;
    }
    Evaluate();
}

void Animator::Bind() {
    m_bindings.clear();
    // Bindings point into the clip's own tracks, so m_boundClip has to hold that clip for as long
    // as they exist.
    m_boundClip = runtimeAnimatorController;
    if (!m_boundClip) return;
    std::vector<Transform*> below = transform().DepthFirst();
    for (const AnimationClip::Track& track : m_boundClip->tracks()) {
        for (Transform* t : below) {
            if (t->gameObject().name() == track.bone) {
                m_bindings.push_back({&track, t});
                break;
            }
        }
    }
}

void Animator::Evaluate() {
    const AnimationClip* clip = runtimeAnimatorController.get();
    if (!clip) return;
    bool stale = m_boundClip.get() != clip;
    // A track without a bone gets no binding, so it cannot force a new search on every call.
    for (const Binding& b : m_bindings)
        stale = stale || !b.bone;
    if (stale) Bind();
    float t = clip->ClipTime(m_time);
    for (const Binding& b : m_bindings) {
        Transform* bone = b.bone.Get();
        if (!bone) continue;
        if (!b.track->rotations.empty()) bone->SetLocalRotation(clip->SampleRotation(*b.track, t));
        if (!b.track->positions.empty()) bone->SetLocalPosition(clip->SamplePosition(*b.track, t));
    }
}

}  // namespace vx
