/*
 * Simulates particles in world space and shows each one through a child object with a
 * MeshRenderer. Emit gives a new particle its random start and an object from TakeObject; Update
 * then moves and ages it, and Place copies its state to the object. When its life is over, Retire
 * switches the object off and puts it in m_spare, where TakeObject looks first. Random draws come
 * from m_random, so their order decides how an effect looks.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<ParticleEmitter>("ParticleEmitter")
                              .Field("burst", &ParticleEmitter::m_burst)
                              .Field("rate", &ParticleEmitter::m_rate)
                              .Field("lifetime", &ParticleEmitter::m_lifetime)
                              .Field("speed", &ParticleEmitter::m_speed)
                              .Field("speedRandom", &ParticleEmitter::m_speedRandom)
                              .Field("direction", &ParticleEmitter::m_direction)
                              .Field("spread", &ParticleEmitter::m_spread)
                              .Field("gravity", &ParticleEmitter::m_gravity)
                              .Field("drag", &ParticleEmitter::m_drag)
                              .Field("size", &ParticleEmitter::m_size)
                              .Field("endSize", &ParticleEmitter::m_endSize)
                              .Field("stretch", &ParticleEmitter::m_stretch)
                              .Field("fadeIn", &ParticleEmitter::m_fadeIn)
                              .Field("endAlpha", &ParticleEmitter::m_endAlpha)
                              .Field("box", &ParticleEmitter::m_box)
                              .Field("boxCenter", &ParticleEmitter::m_boxCenter)
                              .Field("boxFromCollider", &ParticleEmitter::m_boxFromCollider)
                              .Field("mesh", &ParticleEmitter::m_mesh)
                              .Field("colors", &ParticleEmitter::m_colors)
                              .Field("deactivateWhenDone", &ParticleEmitter::m_deactivateWhenDone)
                              .Field("seed", &ParticleEmitter::m_seed)
                              .Done();

constexpr float c_pi = 3.14159265f;
}  // namespace

void ParticleEmitter::OnEnable() {
    // Seeded once, not at each activation, so a repeated burst goes on through the sequence
    // instead of looking the same. Seeds below 1 count as 1.
    if (!m_seeded) {
        m_random.seed(static_cast<unsigned>(std::max(1, m_seed)));
        m_seeded = true;
    }
    m_owed = 0;
    if (m_burst > 0) Emit(m_burst);
    if (m_rate > 0) {
        // A stream is already flowing when it comes into view: fill it with particles of every age.
        const int standing = static_cast<int>(m_rate * m_lifetime);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Emit(standing);
        // Emit appends, so the last `standing` entries are the stream's and the burst before them
        // keeps age 0. With a rate of 20 and a lifetime of 1.5 that is 30 particles. Each is moved
        // on in a straight line by its start velocity; gravity and drag act only from Update on.
        for (size_t i = m_particles.size() - static_cast<size_t>(std::max(0, standing));
             i < m_particles.size(); ++i) {
            Particle& p = m_particles[i];
            p.age = unit(m_random) * p.life;
            p.position += p.velocity * p.age;
            Place(p);
        }
    }
}

// Ends all flying particles at once but keeps their objects for the next activation.
void ParticleEmitter::OnDisable() {
    for (const Particle& p : m_particles)
        if (GameObject* go = p.object.Get()) Retire(*go);
    m_particles.clear();
}

GameObject* ParticleEmitter::TakeObject() {
    while (!m_spare.empty()) {
        GameObject* go = m_spare.back().Get();
        m_spare.pop_back();
        // A spare may have been destroyed or moved to another parent since it was retired; such
        // entries are dropped from the list and the search goes on.
        if (!go || go->IsDestroyed() || go->transform().parent() != &transform()) continue;
        return go;
    }
    GameObject* go = CurrentWorld().CreateObject("Particle", &gameObject());
    // Off like a retired one: the object is returned inactive in both cases, and Emit switches it
    // on.
    go->SetActive(false);
    go->AddComponent<MeshRenderer>();
    return go;
}

void ParticleEmitter::Retire(GameObject& go) {
    go.SetActive(false);
    m_spare.emplace_back(&go);
}

Vec3 ParticleEmitter::RandomDirection() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Vec3 axis = glm::length(m_direction) > 1e-6f ? glm::normalize(m_direction) : Vec3(0, 1, 0);
    // A direction within `spread` degrees of the axis, evenly over that cap of the sphere.
    const float cosMax = std::cos(std::clamp(m_spread, 0.0f, 180.0f) * c_pi / 180.0f);
    // The area of a band on a sphere grows with its height along the axis, so an even z gives an
    // even spread. With a spread of 60 degrees cosMax is 0.5 and z runs from 1 down to 0.5.
    const float z = 1.0f - unit(m_random) * (1.0f - cosMax);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float phi = unit(m_random) * 2.0f * c_pi;
    // The helper must not be parallel to the axis, or the cross product would be zero and could
    // not be normalised. The default upward axis therefore takes the X helper.
    const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 u = glm::normalize(glm::cross(axis, helper));
    const Vec3 v = glm::cross(axis, u);
    return axis * z + (u * std::cos(phi) + v * std::sin(phi)) * r;
}

void ParticleEmitter::Emit(int count) {
    if (count <= 0) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Vec3 box = m_box, center = m_boxCenter;
    // The collider's box replaces m_box and m_boxCenter; without a BoxCollider those two still
    // apply.
    if (m_boxFromCollider)
        if (const auto* collider = gameObject().GetComponent<BoxCollider>()) {
            box = collider->size();
            center = collider->center();
        }
    const Transform& t = transform();
    for (int i = 0; i < count; ++i) {
        Particle p;
        const Vec3 local = center + (Vec3(unit(m_random), unit(m_random), unit(m_random)) - 0.5f) * box;
        p.position = t.TransformPoint(local);
        // Speed 2 with speedRandom 0.3 gives 1.4 to 2.6.
        const float speed = m_speed * (1.0f + (unit(m_random) * 2 - 1) * m_speedRandom);
        p.velocity = t.TransformDirection(RandomDirection()) * speed;
        // Lives differ by up to 20 percent either way, so a burst does not vanish in a single
        // frame.
        p.life = m_lifetime * (0.8f + 0.4f * unit(m_random));
        p.color = m_colors.empty() ? Color{1, 1, 1, 1} : m_colors[m_random() % m_colors.size()];
        GameObject* go = TakeObject();
        if (auto* mesh = go->GetComponent<MeshRenderer>()) mesh->mesh = m_mesh;
        p.object = go;
        // Placed before it is switched on, or a reused object would appear where its last particle
        // ended. Place needs p.object to be set already.
        Place(p);
        go->SetActive(true);
        m_particles.push_back(p);
    }
}

void ParticleEmitter::Place(Particle& p) {
    GameObject* go = p.object.Get();
    if (!go) return;
    const float t = std::clamp(p.age / std::max(p.life, 1e-3f), 0.0f, 1.0f);
    go->transform().SetPosition(p.position);
    auto* mesh = go->GetComponent<MeshRenderer>();
    if (!mesh) return;
    const float d = m_size + (m_endSize - m_size) * t;
    // The particle's own size, whatever the emitter's object is scaled by.
    const Vec3 parentScale = glm::max(transform().lossyScale(), Vec3(1e-4f));
    Vec3 size(d);
    if (m_stretch > 1.0f) {
        // Longer along the emitter's direction (its local axes: particles are not turned).
        const Vec3 along =
            glm::abs(glm::length(m_direction) > 0 ? glm::normalize(m_direction) : Vec3(0, 0, 1));
        size += along * (d * (m_stretch - 1.0f));
    }
    // The renderer multiplies by the object's lossy scale, so it is divided out here: under an
    // emitter scaled by 2, a diameter of 0.1 is stored as 0.05. The lower limit on parentScale
    // avoids a division by zero.
    mesh->size = size / parentScale;
    const float in = m_fadeIn > 0 ? std::min(1.0f, t / m_fadeIn) : 1.0f;
    Color c = p.color;
    // Starts from the particle's own colour each time, so the fades do not pile up from frame to
    // frame. With fadeIn 0.1 and endAlpha 0, at t = 0.05 the factor is 0.5 * 0.95 = 0.475.
    c.a *= in * (1.0f + (m_endAlpha - 1.0f) * t);
    mesh->color = c;
}

void ParticleEmitter::Update() {
    const float dt = Time::deltaTime();
    // Runs before the loop below, because Emit grows m_particles and would invalidate references
    // into it. The fraction stays in m_owed: a rate of 20 at 0.016 s adds 0.32 a frame, so the
    // fourth frame reaches 1.28, sends one and keeps 0.28.
    if (m_rate > 0 && dt > 0) {
        m_owed += m_rate * dt;
        const int due = static_cast<int>(m_owed);
        m_owed -= static_cast<float>(due);
        Emit(due);
    }
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y -= m_gravity * dt;
        // The limit at 0 keeps a long frame or a strong drag from turning the velocity round.
        p.velocity *= std::max(0.0f, 1.0f - m_drag * dt);
        p.position += p.velocity * dt;
        Place(p);
    }
    // A particle also goes when its object no longer exists; only an object that still exists is
    // retired for reuse.
    std::erase_if(m_particles, [&](const Particle& p) {
        GameObject* go = p.object.Get();
        if (go && p.age < p.life) return false;
        if (go) Retire(*go);
        return true;
    });
    // Checked after the sweep, so the object goes off in the same frame as its last particle. A
    // positive rate rules this out, even while no particle is flying.
    if (m_deactivateWhenDone && m_rate <= 0 && m_particles.empty()) gameObject().SetActive(false);
}

}  // namespace vx
