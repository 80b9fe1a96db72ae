#include "game/CourseSafetyNet.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManager.h"
#include "game/PlayerController.h"
#include "game/StartChar.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<CourseSafetyNet>("CourseSafetyNet")
                              .Field("m_fallHeight", &CourseSafetyNet::m_fallHeight)
                              .Field("m_standLift", &CourseSafetyNet::m_standLift)
                              .Field("m_stuckSeconds", &CourseSafetyNet::m_stuckSeconds)
                              .Done();

// Below the pelvis the ray first meets the figure's own legs; it is cast on from below them.
constexpr int c_maxRayHops = 8;
constexpr float c_rayLength = 2.5f;
// A place is kept only where the ground also holds this far to either side along the course.
constexpr float c_edgeProbe = 0.45f;
// The probes start this far above the place, to clear a low step beside it...
constexpr float c_probeRise = 1.0f;
// ...and ground this much lower than the place counts as a drop, not as ground that holds.
constexpr float c_probeDrop = 0.15f;
// How far the pelvis moves before the place below it is probed again, m.
constexpr float c_reprobeDistance = 0.02f;
}  // namespace

void CourseSafetyNet::FixedUpdate() {
    GameManager* manager = GameManager::Instance.Get();
    PlayerController* player = PlayerController::Instance.Get();
    if (!manager || !player || manager->IsWaiting()) return;
    Rigidbody* pelvis = player->m_pelvisRigidbody.Get();
    if (!pelvis) return;
    const Vec3 p = pelvis->position();
    if (p.y < m_fallHeight) {
        PutBack(p, "fell below the course");
        return;
    }
    if (manager->IsLevelCompleted()) return;
    // The rays below all look at the same moment: the simulation is brought up to date once.
    RaycastBatch rays;
    const bool grounded = manager->GetIsGrounded();
    // A figure standing or lying still stands on the place it was last probed at: the rays are
    // cast again only once the pelvis has moved.
    if (grounded && (!m_hasProbed || glm::distance(p, m_probedAt) > c_reprobeDistance)) {
        m_probedAt = p;
        m_hasProbed = true;
        Remember(p);
    }

    const GameObject* below =
        !grounded && glm::length(pelvis->velocity()) < c_restSpeed ? Below(p, c_rayLength) : nullptr;
    if (!below || !below->CompareTag("NoJump")) {
        m_stuckFor = 0;
        return;
    }
    m_stuckFor += Time::fixedDeltaTime();
    if (m_stuckFor >= m_stuckSeconds) PutBack(p, "lay stuck on a \"NoJump\" surface");
}

GameObject* CourseSafetyNet::Below(const Vec3& from, float length, Vec3* at) const {
    Vec3 origin = from;
    float left = length;
    for (int hop = 0; hop < c_maxRayHops && left > 0; ++hop) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, Vec3(0, -1, 0), left, hit, Physics::c_defaultRaycastLayers, false))
            return nullptr;
        GameObject& touched = hit.collider->gameObject();
        if (touched.CompareTag("Player")) {
            origin = hit.point + Vec3(0, -0.01f, 0);
            left -= hit.distance + 0.01f;
            continue;
        }
        if (at) *at = hit.point;
        return hit.rigidbody ? &hit.rigidbody->gameObject() : &touched;
    }
    return nullptr;
}

namespace {
// Firm, still ground: not a moving body, not a trampoline, not a "NoJump" face.
bool IsFirm(const GameObject* touched) {
    return touched && !touched->GetComponent<Rigidbody>() && !touched->CompareTag("NoJump") &&
           !touched->CompareTag("Batut");
}
}  // namespace

bool CourseSafetyNet::Holds(const Vec3& place) const {
    Vec3 at(0.0f);
    const GameObject* touched = Below(place + Vec3(0, c_probeRise, 0), c_probeRise + c_probeDrop, &at);
    return IsFirm(touched) && at.y >= place.y - c_probeDrop;
}

void CourseSafetyNet::Remember(const Vec3& pelvis) {
    Vec3 at(0.0f);
    if (!IsFirm(Below(pelvis, c_rayLength, &at))) return;
    // A figure that lands with its pelvis just over a ledge's edge is grounded for a moment before
    // it slips off; put back there, it would slip off again, and again. Such a place moves back
    // from the edge onto the ground that holds; a perch too narrow for either side is not kept.
    const Vec3 place(pelvis.x, at.y, pelvis.z);
    const Vec3 step(c_edgeProbe, 0, 0);
    const bool behind = Holds(place - step);
    const bool ahead = Holds(place + step);
    if (behind && ahead)
        m_lastStand = place;
    else if (behind)
        m_lastStand = place - step;
    else if (ahead)
        m_lastStand = place + step;
    else
        return;
    m_hasStand = true;
}

void CourseSafetyNet::PutBack(const Vec3& pelvis, const char* why) {
    PlayerController* player = PlayerController::Instance.Get();
    Vec3 stand = m_lastStand;
    if (!m_hasStand) {
        StartChar* start = StartChar::Instance();
        stand = start ? start->GetStartPos() : Vec3(0.0f);
    }
    // X and height come from the stand, Z stays the pelvis's own. A stand at (12, 1) with the
    // pelvis at (14, -3.5) gives the target (12, 1.6) and a shift of (-2, 5.1); every bone gets
    // the same shift, which keeps the pose.
    const Vec3 target(stand.x, stand.y + m_standLift, pelvis.z);
    const Vec3 shift = target - pelvis;
    // The bones are nested, so moving one carries the ones below it: every target is taken
    // before the first move and set parents first (the list is in depth-first order).
    std::vector<std::pair<Rigidbody*, Vec3>> targets;
    for (const Ref<Rigidbody>& ref : player->m_ragdollRigidbody)
        if (Rigidbody* body = ref.Get()) targets.emplace_back(body, body->position() + shift);
    for (auto& [body, position] : targets) {
        body->SetPosition(position);
        // Without clearing both velocities the figure would carry its fall on from the new place.
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }
    ++m_catches;
    m_stuckFor = 0;
    char line[200];
    std::snprintf(line, sizeof line, "The figure %s at (%.2f, %.2f) and is put back at (%.2f, %.2f)", why,
                  pelvis.x, pelvis.y, target.x, target.y);
    Debug::Log(line);
}

}  // namespace vx
