#pragma once
// Simple particles: small primitives (spheres by default) that leave the emitter, fly with their
// own velocity under gravity and drag, grow or shrink and fade, and are gone after their life. A
// burst of `burst` particles goes off each time the emitter's object becomes active (dust, a
// coin's sparkle, confetti); `rate` particles a second keep coming while it is active (the
// drifting specks of an air stream). Particles are placed in the world, so a moving emitter
// leaves its particles behind; they are drawn as see-through meshes below the emitter's object.
//
// Where they start: anywhere in the box `box` (metres, the emitter's local space, centred on
// `boxCenter`), or in the box of the object's BoxCollider when `boxFromCollider` is set. Which
// way: `direction` in the emitter's local space, tilted at random by up to `spread` degrees
// (180: every way), at `speed` m/s varied by +/- `speedRandom` of it. A particle's alpha rises
// over its first `fadeIn` of life and falls to `endAlpha` of its colour's alpha by the end; its
// diameter goes from `size` to `endSize`.
//
// A spent particle's object is switched off and kept for the next particle of the same emitter,
// so bursts that come again and again (dust, sparkle) make no objects after the first ones.
//
// With `deactivateWhenDone`, an emitter that only bursts switches its object off once its last
// particle is gone, so the effect can be shown again later. The random spread comes from the
// emitter's own sequence (`seed`), not from the game's random numbers.
//
// Scene fields: the names of the public fields below without the "m_".

#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/render/Mesh.h"

namespace vx {

class GameObject;

class ParticleEmitter final : public Component {
public:
    int m_burst = 0;
    float m_rate = 0;
    float m_lifetime = 1.0f;
    float m_speed = 1.0f;
    float m_speedRandom = 0.3f;
    Vec3 m_direction{0.0f, 1.0f, 0.0f};
    float m_spread = 30.0f;
    /// m/s² downwards, in the world.
    float m_gravity = 0;
    /// Share of the speed lost per second.
    float m_drag = 0;
    float m_size = 0.1f;
    float m_endSize = 0.1f;
    /// Length of a particle along `direction` over its width: 1 draws round puffs, more draws
    /// streaks that show the way the particles go (air streams). Default 1.
    float m_stretch = 1.0f;
    float m_fadeIn = 0.1f;
    float m_endAlpha = 0;
    Vec3 m_box{0.0f};
    Vec3 m_boxCenter{0.0f};
    bool m_boxFromCollider = false;
    MeshKind m_mesh = MeshKind::Sphere;
    /// Colours picked at random per particle (white when empty).
    std::vector<Color> m_colors;
    bool m_deactivateWhenDone = false;
    int m_seed = 1;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Sends `count` particles off now.
    void Emit(int count);
    size_t ParticleCount() const { return m_particles.size(); }

private:
    struct Particle {
        Ref<GameObject> object;
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0, life = 1;
        Color color;
    };
    void Place(Particle& p);
    Vec3 RandomDirection();
    /// An object for a new particle: a spent one switched on again, or a new one.
    GameObject* TakeObject();
    /// Switches a spent particle's object off and keeps it for the next particle.
    void Retire(GameObject& go);

    std::vector<Particle> m_particles;
    std::vector<Ref<GameObject>> m_spare;  // spent particles' objects, switched off
    std::minstd_rand m_random;
    bool m_seeded = false;
    float m_owed = 0;  // particles due from the rate but not yet sent
};

}  // namespace vx
