#include "engine/render/RenderModule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/HeadlessScript.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/figures/Figure.h"
#include "engine/figures/MeshShape.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyGradient.h"
#include "engine/render/Texture.h"

namespace vx {

namespace {

Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// One thing to draw this frame, before it is sorted into the cameras' batches.
struct Drawable {
    MeshKey mesh;
    std::shared_ptr<const Texture> texture;
    DrawInstance instance;
    int layer = 0;
    // A sphere around it in world space, for the cameras' view culling.
    Vec3 center{0.0f};
    float radius = 0.0f;
};

struct SkyDrawable {
    SkyGradientDraw draw;
    int layer = 0;
    Vec3 center{0.0f};
    float radius = 0.0f;
};

// The radius of a sphere around a unit mesh centred on its origin (see Mesh.h).
float UnitRadius(const MeshKey& mesh) {
    switch (mesh.kind) {
        case MeshKind::Box:
            return 0.8661f;  // half the cube's diagonal
        case MeshKind::Sphere:
        case MeshKind::Glow:
            return 0.5f;
        case MeshKind::Capsule:
            return std::max(0.5f, static_cast<float>(mesh.capsuleHundredths) / 200.0f);
        case MeshKind::Cylinder:
        case MeshKind::Plane:
            return 0.7072f;
    }
    return 0.8661f;
}

// The largest stretch of a model matrix's axes.
float MaxScale(const glm::mat4& m) {
    // The first three columns are the transformed axes. Their squared lengths are compared first,
    // so only one root is taken.
    return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                               glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

// A camera's view volume as six planes (a, b, c, d; inside where a x + b y + c z + d >= 0),
// taken from its view-projection matrix.
struct ViewVolume {
    explicit ViewVolume(const glm::mat4& viewProjection) {
        const glm::mat4 m = glm::transpose(viewProjection);  // rows of the matrix as columns
        // A point is in view when its clip x, y and z each lie between -w and w. Each bound gives
        // one plane: x >= -w becomes row 3 plus row 0, and x <= w becomes row 3 minus row 0.
        planes[0] = m[3] + m[0];
        planes[1] = m[3] - m[0];
        planes[2] = m[3] + m[1];
        planes[3] = m[3] - m[1];
        planes[4] = m[3] + m[2];
        planes[5] = m[3] - m[2];
        for (Vec4& p : planes) {
            // Scaling the normal to unit length makes the plane's value a distance in world units,
            // which Sees compares with a radius.
            const float length = glm::length(Vec3(p));
            if (length > 0) p /= length;
        }
    }
    // Rejects a sphere only when it lies wholly behind one plane. A sphere near a corner may pass
    // while being outside, which costs some drawing but drops nothing visible.
    bool Sees(const Vec3& center, float radius) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
        return true;
    }
    Vec4 planes[6];
};

// A glow of world radius `radius` at `center` as the quad the renderer draws for it from `eye`:
// turned to the eye (columns: right, up and toward the eye, each as long as the quad's half
// size), in front of everything inside the ball, and as wide as the ball looks from there. None
// when the eye is inside the ball, which a sphere's outer faces would not show either.
std::optional<glm::mat4> GlowQuad(const Vec3& center, float radius, const Vec3& eye, const Vec3& cameraUp) {
    const Vec3 toEye = eye - center;
    const float d = glm::length(toEye);
    if (!(radius > 0) || d <= radius * 1.001f) return std::nullopt;
    const Vec3 toward = toEye / d;
    Vec3 right = glm::cross(cameraUp, toward);
    if (glm::dot(right, right) < 1e-8f) right = glm::cross(Vec3(1, 0, 0), toward);
    right = glm::normalize(right);
    const Vec3 up = glm::cross(toward, right);
    // The outline of the ball is the circle where the lines from the eye touch it, r²/d in front
    // of its centre; the quad stands at the ball's nearest point, so it is shrunk to cover the
    // same angle from the eye.
    const float outline = radius * std::sqrt(d * d - radius * radius) / d;
    const float half = outline * (d - radius) / (d - radius * radius / d);
    glm::mat4 m(1.0f);
    m[0] = Vec4(right * half, 0.0f);
    m[1] = Vec4(up * half, 0.0f);
    m[2] = Vec4(toward * half, 0.0f);
    m[3] = Vec4(center + toward * radius, 1.0f);
    return m;
}

struct ShadowDisc {
    DrawInstance instance;
    int layer = 0;
};

// The mesh and its scale in the object's local space for a primitive of `size`.
std::pair<MeshKey, Vec3> MeshAndScale(MeshKind kind, const Vec3& size) {
    switch (kind) {
        case MeshKind::Box:
            return {MeshKey{MeshKind::Box}, size};
        case MeshKind::Sphere:
            return {MeshKey{MeshKind::Sphere}, Vec3(size.x)};
        case MeshKind::Capsule: {
            float diameter = size.x;
            MeshKey key = MeshKey::Capsule(diameter > 0 ? size.y / diameter : 1.0f);
            return {key, Vec3(diameter)};
        }
        case MeshKind::Cylinder:
            return {MeshKey{MeshKind::Cylinder}, Vec3(size.x, size.y, size.x)};
        case MeshKind::Plane:
            return {MeshKey{MeshKind::Plane}, Vec3(size.x, 1.0f, size.z)};
        case MeshKind::Glow:
            return {MeshKey{MeshKind::Glow}, Vec3(size.x)};
    }
    return {MeshKey{MeshKind::Box}, size};
}

MeshKind FromPrimitive(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Box:
            return MeshKind::Box;
        case PrimitiveKind::Sphere:
            return MeshKind::Sphere;
        case PrimitiveKind::Capsule:
            return MeshKind::Capsule;
        case PrimitiveKind::Cylinder:
            return MeshKind::Cylinder;
    }
    return MeshKind::Box;
}

glm::mat4 Trs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // Read from right to left: a point is scaled, then rotated, then moved.
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

bool InHierarchyOf(const Transform* t, const Transform& root) {
    // The walk starts at `t` itself, so the root counts as part of its own hierarchy. A null `t`
    // gives false.
    for (; t; t = t->parent())
        if (t == &root) return true;
    return false;
}

// The pelvis of a figure that shows meshes (the invisible physical ragdoll casts no shadow: the
// skin that copies it does). `shown` is the world's active, enabled mesh shapes.
GameObject* ShownPelvis(const Figure& figure, const std::vector<MeshShape*>& shown) {
    // The bone named "hips" if there is one, else the figure's first bone.
    GameObject* pelvis = figure.bone("hips");
    if (!pelvis) {
        auto bones = figure.bones();
        if (bones.empty()) return nullptr;
        pelvis = bones.front();
    }
    if (!pelvis || !pelvis->activeInHierarchy()) return nullptr;
    // One shown shape anywhere below the figure's root is enough.
    for (MeshShape* shape : shown)
        if (InHierarchyOf(&shape->transform(), figure.transform())) return pelvis;
    return nullptr;
}

// The ground under `from`: the first static or kinematic surface below, past the moving bodies
// (the figures' own limbs) and the caster's own colliders.
bool GroundBelow(const Vec3& from, const Transform& caster, float maxDistance, RaycastHit& ground) {
    Vec3 origin = from;
    float travelled = 0;
    // At most eight surfaces are tried, which bounds the ray casts for one caster. If all eight
    // are passed over, there is no shadow.
    for (int i = 0; i < 8 && travelled < maxDistance; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, Vec3(0, -1, 0), maxDistance - travelled, hit,
                              Physics::c_defaultRaycastLayers, false))
            return false;
        travelled += hit.distance;
        // A hit without a rigidbody counts as static.
        bool moving = hit.rigidbody && !hit.rigidbody->isKinematic();
        if (!moving && !InHierarchyOf(hit.transform, caster)) {
            ground = hit;
            // The hit's own distance covers only the last cast; callers need the whole way down
            // from `from`.
            ground.distance = travelled;
            return true;
        }
        constexpr float c_skip = 0.01f;
        // Restarts just below the surface, so that the next cast does not meet the same point
        // again. From height 3, with a limb 1 m down, the second cast starts at 1.99, meets the
        // ground at 0, and the total is 1 + 0.01 + 1.99 = 3.
        origin = hit.point + Vec3(0, -c_skip, 0);
        travelled += c_skip;
    }
    return false;
}

}  // namespace

// A null renderer is replaced by a NullRenderer, so the other methods use m_renderer without a
// check.
RenderModule::RenderModule(std::unique_ptr<Renderer> renderer)
    : m_renderer(renderer ? std::move(renderer) : std::make_unique<NullRenderer>()) {
}

RenderModule::~RenderModule() {
    if (m_listening) m_listening->RemoveListener(this);
}

void RenderModule::NoteChange(Component& c) {
    if (m_trackedStale && m_drawListsStale) return;
    if (dynamic_cast<MeshRenderer*>(&c) || dynamic_cast<MeshShape*>(&c) || dynamic_cast<ShadowCaster*>(&c) ||
        dynamic_cast<Camera*>(&c) || dynamic_cast<Figure*>(&c) || dynamic_cast<SkyGradient*>(&c)) {
        m_trackedStale = true;
        m_drawListsStale = true;
    }
}

RenderModule* RenderModule::Current() {
    App* app = App::Current();
    return app ? app->GetModule<RenderModule>() : nullptr;
}

// The returned id is the handle for RemoveOverlay. Overlays are kept in the order they were added,
// and that is the order the renderer receives them in.
int RenderModule::AddOverlay(RenderOverlay overlay) {
    int id = m_nextOverlay++;
    m_overlays.emplace_back(id, std::move(overlay));
    return id;
}

void RenderModule::RemoveOverlay(int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(m_overlays, [id](const auto& entry) { return entry.first == id; });
}

float RenderModule::InterpolationAlpha(double time, double fixedTime, float fixedDelta) {
    // Written as a negation so that a NaN step also ends here. Otherwise time 0.11, fixed time
    // 0.10 and step 0.02 give 0.5, halfway between the two recorded poses.
    if (!(fixedDelta > 0)) return 1.0f;
    return std::clamp(static_cast<float>((time - fixedTime) / fixedDelta), 0.0f, 1.0f);
}

void RenderModule::OnStart(App& app) {
    m_poses.clear();
    m_recordOf.clear();
    m_tracked.clear();
    m_trackedStale = true;
    m_drawListsStale = true;
    m_app = &app;
    if (m_listening != &app.world()) {
        if (m_listening) m_listening->RemoveListener(this);
        m_listening = &app.world();
        m_listening->AddListener(this);
    }
    app.script().RegisterCommand("screenshot", [this](const nlohmann::json& line) -> std::string {
        auto file = line.find("file");
        if (file == line.end() || !file->is_string() || file->get<std::string>().empty())
            return "needs \"file\": the PNG file to write";
        std::filesystem::path path = file->get<std::string>();
        if (!m_renderer->draws()) {
            Debug::LogWarning("screenshot: a run without a window has no picture; " + path.string() +
                              " is not written");
            return {};
        }
        m_pendingShots.push_back(std::move(path));
        return {};
    });
}

RenderModule::Pose RenderModule::PoseOf(const Transform& t) {
    return Pose{t.position(), t.rotation(), t.lossyScale()};
}

// The list can hold a transform twice, for example when an object has both a MeshRenderer and a
// ShadowCaster; OnPhysicsStep skips the repeats when it builds its records.
std::vector<Transform*> RenderModule::TrackedTransforms() const {
    std::vector<Transform*> out;
    App* app = App::Current();
    if (!app) return out;
    World& world = app->world();
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>())
        out.push_back(&r->transform());
    const std::vector<MeshShape*> shapes = world.FindObjectsOfType<MeshShape>();
    for (MeshShape* s : shapes)
        out.push_back(&s->transform());
    for (ShadowCaster* s : world.FindObjectsOfType<ShadowCaster>())
        out.push_back(&s->transform());
    for (Camera* c : world.FindObjectsOfType<Camera>())
        out.push_back(&c->transform());
    for (Figure* f : world.FindObjectsOfType<Figure>())
        if (GameObject* pelvis = ShownPelvis(*f, shapes)) out.push_back(&pelvis->transform());
    return out;
}

void RenderModule::OnPhysicsStep(float) {
    // Only a renderer that draws the frame needs the poses to draw between.
    if (!m_renderer->usesFrame()) return;
    App* app = App::Current();
    if (!app) return;
    // The records change only when what is tracked changes (objects or components come or go,
    // get activated or deactivated, or move to another parent).
    const bool same = !m_trackedStale && m_trackedReparents == GameObject::reparentCount();
    std::vector<Transform*> tracked = same ? std::vector<Transform*>{} : TrackedTransforms();
    m_trackedStale = false;
    m_trackedReparents = GameObject::reparentCount();
    if (!same && tracked != m_tracked) {
        std::vector<PoseRecord> next;
        std::unordered_map<const Transform*, uint32_t> index;
        next.reserve(tracked.size());
        index.reserve(tracked.size());
        for (Transform* t : tracked) {
            if (index.count(t)) continue;
            PoseRecord record;
            auto old = m_recordOf.find(t);
            // The same object as at the last step (not a new one at a reused address).
            if (old != m_recordOf.end() && m_poses[old->second].object.Get() == &t->gameObject()) {
                record = m_poses[old->second];
                record.bodyKnown = false;  // a body may have come or gone with the rest
            }
            record.transform = t;
            index.emplace(t, static_cast<uint32_t>(next.size()));
            next.push_back(std::move(record));
        }
        m_poses = std::move(next);
        m_recordOf = std::move(index);
        m_tracked = std::move(tracked);
        m_drawListsStale = true;  // the view test's entries point at the records
    }
    for (PoseRecord& record : m_poses) {
        // Out of every view: no poses to take, nor a transform to read.
        if (record.inView && record.seenFrame != m_frameCount) {
            record.asleep = true;
            continue;
        }
        Transform* t = record.transform;
        // While the tracked set holds, every record is of the object it was made for and has its
        // poses: only whether it moved needs a look.
        if (same && !record.asleep && record.version == t->worldVersion()) {
            if (!record.still) {
                record.previous = record.current;
                record.still = true;
            }
            continue;
        }
        GameObject& go = t->gameObject();
        if (record.object.Get() != &go || record.asleep) {
            // New (or a new object at a reused address, or one back in view): no earlier step to
            // draw from.
            record.asleep = false;
            record.object = &go;
            record.current = PoseOf(*t);
            record.previous = record.current;
            record.version = t->worldVersion();
            record.place = t->placeVersion();
            record.still = false;
            record.bodyKnown = false;
            record.interpolate = Interpolates(record, go);
            continue;
        }
        // What did not move since the last step keeps its record: both poses are already the
        // same, and drawing it between them draws it where it is.
        if (t->worldVersion() == record.version) {
            if (!record.still) {
                record.previous = record.current;
                record.still = true;
            }
            continue;
        }
        record.previous = record.current;
        if (record.place == t->placeVersion()) {
            // Only turned (a coin's spin): its position and scale are the ones already kept.
            record.current.rotation = t->rotation();
        } else {
            record.current = PoseOf(*t);
            record.place = t->placeVersion();
        }
        record.version = t->worldVersion();
        record.still = false;
        record.interpolate = Interpolates(record, go);
    }
}

bool RenderModule::Interpolates(PoseRecord& record, GameObject& go) {
    Rigidbody* body = record.body.Get();
    if (!record.bodyKnown || (record.hadBody && !body)) {
        body = go.GetComponentInParent<Rigidbody>();
        record.body = body;
        record.hadBody = body != nullptr;
        record.bodyKnown = true;
    }
    return !body || body->interpolation() != RigidbodyInterpolation::None;
}

void RenderModule::OnSceneUnloading() {
    m_poses.clear();
    m_recordOf.clear();
    m_tracked.clear();
    m_trackedStale = true;
    m_drawListsStale = true;
    LogDrawCalls();
}

void RenderModule::OnSceneLoaded(int index) {
    // An index outside the scene list leaves the name at its default.
    m_drawStats = DrawCallStats{};
    if (m_app && index >= 0 && index < m_app->sceneCount())
        m_drawStats.scene = m_app->scenes()[static_cast<size_t>(index)].name;
}

void RenderModule::OnQuit() {
    // A failed run ends with its failure as the last line; its frames measure nothing.
    if (m_app && m_app->Failed()) return;
    LogDrawCalls();
}

void RenderModule::CountDrawCalls(int drawCalls) {
    DrawCallStats& s = m_drawStats;
    // The first frame sets both bounds, as a minimum that started at 0 could not rise to the real
    // one.
    s.min = s.frames == 0 ? drawCalls : std::min(s.min, drawCalls);
    s.max = s.frames == 0 ? drawCalls : std::max(s.max, drawCalls);
    s.sum += drawCalls;
    s.frames += 1;
}

void RenderModule::LogDrawCalls() {
    DrawCallStats& s = m_drawStats;
    if (!m_renderer->draws() || s.frames == 0) return;
    char avg[32];
    std::snprintf(avg, sizeof avg, "%.1f", static_cast<double>(s.sum) / static_cast<double>(s.frames));
    Debug::Log("Draw calls per frame in scene '" + s.scene + "': min " + std::to_string(s.min) + ", avg " +
               avg + ", max " + std::to_string(s.max) + " over " + std::to_string(s.frames) + " frames");
    // With no frames counted, another call, such as the one in OnQuit after an unload, logs
    // nothing.
    s.frames = 0;
    s.sum = 0;
}

RenderModule::Pose RenderModule::DrawPose(const Transform& t, float alpha) const {
    Pose now = PoseOf(t);
    auto it = m_recordOf.find(&t);
    if (it == m_recordOf.end()) return now;
    const PoseRecord& r = m_poses[it->second];
    if (!r.interpolate || r.asleep || r.object.Get() != &t.gameObject()) return now;
    if (!(now == r.current)) return now;  // moved since the step: drawn where it is
    return Pose{math::Lerp(r.previous.position, r.current.position, alpha),
                math::Nlerp(r.previous.rotation, r.current.rotation, alpha),
                math::Lerp(r.previous.scale, r.current.scale, alpha)};
}

RenderFrame RenderModule::BuildFrame() const {
    RenderFrame frame;
    frame.width = Screen::width();
    frame.height = Screen::height();

    SceneLighting& light = frame.lighting;
    if (GameObject* carrier = RenderSettings::mainLightObject())
        light.lightDirection = math::Normalized(carrier->transform().forward());
    if (glm::length(light.lightDirection) < 0.5f) light.lightDirection = Vec3(0, -1, 0);
    light.lightColor = Rgb(RenderSettings::mainLightColor()) * RenderSettings::mainLightIntensity();
    switch (RenderSettings::ambientMode()) {
        case AmbientMode::Skybox:
            light.ambientSky = light.sky.top * c_skyAmbientShare;
            light.ambientEquator = light.sky.horizon * c_skyAmbientShare;
            light.ambientGround = light.sky.ground * c_skyAmbientShare;
            break;
        case AmbientMode::Trilight:
            light.ambientSky = Rgb(RenderSettings::ambientSkyColor());
            light.ambientEquator = Rgb(RenderSettings::ambientEquatorColor());
            light.ambientGround = Rgb(RenderSettings::ambientGroundColor());
            break;
        case AmbientMode::Flat:
            light.ambientSky = light.ambientEquator = light.ambientGround =
                Rgb(RenderSettings::ambientSkyColor());
            break;
    }
    light.fog = RenderSettings::fog();
    light.fogStart = RenderSettings::fogStartDistance();
    light.fogEnd = RenderSettings::fogEndDistance();
    light.fogColor = Rgb(RenderSettings::fogColor());

    App* app = App::Current();
    if (!app) return frame;
    World& world = app->world();
    const float alpha = InterpolationAlpha(Time::time(), Time::fixedTime(), Time::fixedDeltaTime());
    const uint64_t frameNumber = ++m_frameCount;

    // What no camera can see is passed by before its drawn pose is worked out: a sphere round
    // the mesh at the object's pose of the last step, widened by more than anything travels
    // in a step, against every camera's view.
    struct View {
        uint32_t mask;
        ViewVolume volume;
    };
    std::vector<View> views;
    for (Camera* camera : world.FindObjectsOfType<Camera>()) {
        Pose eye = DrawPose(camera->transform(), alpha);
        const glm::mat4 view =
            glm::inverse(glm::translate(glm::mat4(1.0f), eye.position) * glm::mat4_cast(eye.rotation));
        views.push_back(
            {static_cast<uint32_t>(camera->cullingMask), ViewVolume(camera->projectionMatrix() * view)});
    }
    constexpr float c_stepTravel = 2.0f;  // m: 100 m/s for a step
    auto unseen = [&](CullEntry& e, MeshKind kind, const Vec3& size, const Vec3& center) {
        const Transform& t = *e.transform;
        if (e.kind != static_cast<int>(kind) || e.placeVersion != t.placeVersion() || e.size != size ||
            e.center != center) {
            auto [key, scale] = MeshAndScale(kind, size);
            const Vec3 s = glm::abs(t.lossyScale());
            const float stretch = std::max({s.x, s.y, s.z});
            e.reach = (UnitRadius(key) * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) +
                       glm::length(center)) *
                          stretch +
                      c_stepTravel;
            e.origin = t.position();
            e.placeVersion = t.placeVersion();
            e.kind = static_cast<int>(kind);
            e.size = size;
            e.center = center;
        }
        const int layer = e.layer;
        for (const View& v : views)
            if (layer >= 0 && layer < 32 && (v.mask >> layer) & 1u && v.volume.Sees(e.origin, e.reach)) {
                if (e.record) e.record->seenFrame = frameNumber;
                return false;
            }
        return true;
    };

    std::vector<Drawable> drawables;
    auto add = [&](const Component& c, MeshKind kind, const Vec3& size, const Vec3& center,
                   const Color& color, const std::shared_ptr<const Texture>& texture) {
        auto [key, scale] = MeshAndScale(kind, size);
        Pose pose = DrawPose(c.transform(), alpha);
        Drawable d;
        d.mesh = key;
        d.texture = texture;
        d.instance.model = Trs(pose.position, pose.rotation, pose.scale) *
                           glm::translate(glm::mat4(1.0f), center) * glm::scale(glm::mat4(1.0f), scale);
        d.instance.color = Vec4(color.r, color.g, color.b, color.a);
        d.layer = c.gameObject().layer();
        d.center = Vec3(d.instance.model[3]);
        d.radius = UnitRadius(key) * MaxScale(d.instance.model);
        drawables.push_back(std::move(d));
    };
    // The lists of what draws hold until one of those components comes, goes or is switched, an
    // object changes parent (which may change what is active) or a layer changes.
    const uint64_t reparents = GameObject::reparentCount(), layers = GameObject::layerChanges();
    if (m_drawListsStale || reparents != m_listReparents || layers != m_listLayers) {
        m_renderers = world.FindObjectsOfType<MeshRenderer>();
        m_shapes = world.FindObjectsOfType<MeshShape>();
        m_cull.clear();
        m_cull.reserve(m_renderers.size() + m_shapes.size());
        for (MeshRenderer* r : m_renderers)
            m_cull.push_back(
                CullEntry{.renderer = r, .transform = &r->transform(), .layer = r->gameObject().layer()});
        for (MeshShape* s : m_shapes)
            m_cull.push_back(
                CullEntry{.shape = s, .transform = &s->transform(), .layer = s->gameObject().layer()});
        // The records of listed meshes sleep while out of view; the rest (cameras, shadow
        // casters, meshes no longer listed) always take their poses.
        for (const PoseRecord& record : m_poses)
            record.inView = false;
        for (CullEntry& e : m_cull) {
            auto it = m_recordOf.find(e.transform);
            if (it == m_recordOf.end()) continue;
            e.record = &m_poses[it->second];
            e.record->inView = true;
            e.record->seenFrame = frameNumber;  // seen, until the frames' tests say otherwise
        }
        m_drawListsStale = false;
        m_listReparents = reparents;
        m_listLayers = layers;
    }
    // While the lists hold, every listed one is active and enabled, but one destroyed this frame
    // stays listed (and on its object) until the frame's end sweeps it.
    for (CullEntry& e : m_cull) {
        if (MeshRenderer* r = e.renderer) {
            if (!r->enabled() || r->destroyed() || unseen(e, r->mesh, r->size, r->center)) continue;
            add(*r, r->mesh, r->size, r->center, r->color, r->texture);
        } else if (MeshShape* s = e.shape) {
            const MeshKind kind = FromPrimitive(s->kind);
            if (!s->enabled() || s->destroyed() || unseen(e, kind, s->size, s->center)) continue;
            add(*s, kind, s->size, s->center, s->color, nullptr);
        }
    }
    const std::vector<MeshShape*>& shapes = m_shapes;

    std::vector<SkyDrawable> skies;
    for (SkyGradient* sky : world.FindObjectsOfType<SkyGradient>()) {
        if (sky->colors.empty()) continue;
        Pose pose = DrawPose(sky->transform(), alpha);
        SkyDrawable d;
        d.draw.model = Trs(pose.position, pose.rotation, pose.scale) *
                       glm::scale(glm::mat4(1.0f), Vec3(sky->size.x, sky->size.y, 1.0f));
        d.draw.normal = math::Normalized(pose.rotation * Vec3(0, 0, 1));
        d.draw.colors.reserve(sky->colors.size());
        for (const Color& c : sky->colors)
            d.draw.colors.push_back(Rgb(c));
        d.layer = sky->gameObject().layer();
        d.center = pose.position;
        d.radius = 0.7072f * MaxScale(d.draw.model);
        skies.push_back(std::move(d));
    }

    // Blob shadows: a soft disc on the ground below each caster, larger and fainter with height.
    std::vector<ShadowDisc> discs;
    auto addShadow = [&](const Transform& t, const Transform& caster, float radius, float maxDistance,
                         float strength) {
        if (!(radius > 0) || !(maxDistance > 0) || !(strength > 0)) return;
        Vec3 from = DrawPose(t, alpha).position;
        RaycastHit hit;
        if (!GroundBelow(from, caster, maxDistance, hit)) return;
        float height = hit.distance / maxDistance;
        Vec3 normal = math::Normalized(hit.normal);
        if (glm::length(normal) < 0.5f) normal = Vec3(0, 1, 0);
        float diameter = radius * 2.0f * (1.0f + height);
        ShadowDisc disc;
        disc.instance.model = Trs(hit.point + normal * 0.015f, glm::rotation(Vec3(0, 1, 0), normal),
                                  Vec3(diameter, 1.0f, diameter));
        disc.instance.color = Vec4(0, 0, 0, std::clamp(strength * (1.0f - height), 0.0f, 1.0f));
        disc.layer = t.gameObject().layer();
        discs.push_back(disc);
    };
    // The shadows' rays see the simulation as the last step left it: drawing changes nothing
    // that the next step does.
    RaycastBatch rays(RaycastBatch::AsStepped);
    for (ShadowCaster* s : world.FindObjectsOfType<ShadowCaster>())
        addShadow(s->transform(), s->transform(), s->radius, s->maxDistance, s->strength);
    for (Figure* f : world.FindObjectsOfType<Figure>())
        if (GameObject* pelvis = ShownPelvis(*f, shapes))
            addShadow(pelvis->transform(), f->transform(), 0.35f, 8.0f, 0.45f);

    std::vector<Camera*> cameras = world.FindObjectsOfType<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        bool screenA = !a->targetTexture, screenB = !b->targetTexture;
        if (screenA != screenB) return !screenA;
        return a->depth < b->depth;
    });
    for (Camera* camera : cameras) {
        CameraPass pass;
        pass.target = camera->targetTexture;
        pass.width = camera->pixelWidth();
        pass.height = camera->pixelHeight();
        // A camera that follows the figure in the physics steps is drawn between its poses too,
        // or the smoothly drawn figure would shake against it.
        Pose eye = DrawPose(camera->transform(), alpha);
        pass.view =
            glm::inverse(glm::translate(glm::mat4(1.0f), eye.position) * glm::mat4_cast(eye.rotation));
        pass.projection = camera->projectionMatrix();
        pass.eye = eye.position;
        pass.clear = camera->clearFlags;
        pass.background = camera->backgroundColor;
        const uint32_t mask = static_cast<uint32_t>(camera->cullingMask);
        auto seen = [mask](int layer) { return layer >= 0 && layer < 32 && (mask >> layer) & 1u; };
        // What lies wholly outside the camera's view is not drawn (software GL would still run
        // every vertex of it).
        const ViewVolume volume(pass.projection * pass.view);

        const Vec3 cameraUp = eye.rotation * Vec3(0, 1, 0);
        const glm::mat4 viewProjection = pass.projection * pass.view;
        // Pixels on screen per metre at a clip-space w of 1 (a perspective camera's depth).
        const float pixelsPerMetre = 0.5f * static_cast<float>(pass.height) * std::abs(pass.projection[1][1]);
        std::map<std::tuple<bool, MeshKey, const Texture*>, size_t> index;
        for (const Drawable& d : drawables) {
            if (!seen(d.layer) || !volume.Sees(d.center, d.radius)) continue;
            DrawInstance instance = d.instance;
            MeshKey mesh = d.mesh;
            if (mesh.kind == MeshKind::Glow) {
                const std::optional<glm::mat4> quad = GlowQuad(d.center, d.radius, pass.eye, cameraUp);
                if (!quad) continue;
                instance.model = *quad;
            } else if (mesh.kind == MeshKind::Cylinder) {
                // Its round edge's radius on screen, where the cylinder's centre stands.
                const glm::mat4& m = instance.model;
                const float radius = 0.5f * std::sqrt(std::max(glm::dot(Vec3(m[0]), Vec3(m[0])),
                                                               glm::dot(Vec3(m[2]), Vec3(m[2]))));
                const float w = (viewProjection * Vec4(d.center, 1.0f)).w;
                if (w > 0) mesh = MeshKey::Cylinder(meshgen::CylinderSides(radius * pixelsPerMetre / w));
            }
            bool transparent = instance.color.w < 0.999f;
            auto key = std::make_tuple(transparent, mesh, d.texture.get());
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, pass.batches.size()).first;
                pass.batches.push_back(DrawBatch{mesh, d.texture, transparent, {}});
            }
            pass.batches[it->second].instances.push_back(instance);
        }
        std::stable_partition(pass.batches.begin(), pass.batches.end(),
                              [](const DrawBatch& b) { return !b.transparent; });
        for (const ShadowDisc& disc : discs)
            if (seen(disc.layer)) pass.shadows.push_back(disc.instance);
        for (const SkyDrawable& sky : skies) {
            if (!seen(sky.layer) || !volume.Sees(sky.center, sky.radius)) continue;
            pass.skies.push_back(sky.draw);
            // The side the camera sees.
            if (glm::dot(sky.draw.normal, pass.eye - sky.center) < 0)
                pass.skies.back().normal = -sky.draw.normal;
        }
        frame.passes.push_back(std::move(pass));
    }
    return frame;
}

std::optional<Vec4> RenderModule::ViewBounds(const Camera& camera, const Transform& root) const {
    const float alpha = InterpolationAlpha(Time::time(), Time::fixedTime(), Time::fixedDeltaTime());
    const Pose eye = DrawPose(camera.transform(), alpha);
    const glm::mat4 view =
        glm::inverse(glm::translate(glm::mat4(1.0f), eye.position) * glm::mat4_cast(eye.rotation));
    const glm::mat4 projection = camera.projectionMatrix();
    const Vec3 right = eye.rotation * Vec3(1, 0, 0), up = eye.rotation * Vec3(0, 1, 0);
    Vec2 lo(0.0f), hi(0.0f);
    bool any = false, behind = false;
    auto point = [&](const Vec3& world) {
        const Vec4 seen = view * Vec4(world, 1.0f);
        if (seen.z <= camera.nearClipPlane) behind = true;
        const Vec4 clip = projection * seen;
        if (!(clip.w > 0)) return;
        const Vec2 at(clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f);
        lo = any ? glm::min(lo, at) : at;
        hi = any ? glm::max(hi, at) : at;
        any = true;
    };
    // A round end seen from far away: its outline at the sides and top and bottom of the picture.
    auto ball = [&](const Vec3& center, float radius) {
        for (const Vec3& d : {right, -right, up, -up})
            point(center + d * radius);
    };
    auto shape = [&](const Component& c, MeshKind kind, const Vec3& size, const Vec3& center) {
        if (!c.isActiveAndEnabled()) return;
        const Pose pose = DrawPose(c.transform(), alpha);
        const auto [key, scale] = MeshAndScale(kind, size);
        const glm::mat4 model = Trs(pose.position, pose.rotation, pose.scale) *
                                glm::translate(glm::mat4(1.0f), center) * glm::scale(glm::mat4(1.0f), scale);
        auto world = [&model](const Vec3& local) { return Vec3(model * Vec4(local, 1.0f)); };
        if (kind == MeshKind::Sphere || kind == MeshKind::Capsule) {
            // The unit mesh is 1 across; a capsule's ends lie its length less one diameter apart.
            const float radius = 0.5f * MaxScale(model);
            const float reach = std::max(0.0f, UnitRadius(key) - 0.5f);
            ball(world(Vec3(0, reach, 0)), radius);
            ball(world(Vec3(0, -reach, 0)), radius);
            return;
        }
        const float height = kind == MeshKind::Plane ? 0.0f : 0.5f;
        for (int corner = 0; corner < 8; ++corner)
            point(world(Vec3((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? height : -height,
                             (corner & 4) ? 0.5f : -0.5f)));
    };
    // The meshes below `root` (the bounds take no order), found by walking its active objects
    // rather than every mesh of the world: asked every frame while a text keeps clear of the
    // figure and the finish.
    std::vector<const GameObject*> stack{&root.gameObject()};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        if (!go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (MeshRenderer* r = c->As<MeshRenderer>())
                shape(*r, r->mesh, r->size, r->center);
            else if (MeshShape* m = c->As<MeshShape>())
                shape(*m, FromPrimitive(m->kind), m->size, m->center);
        }
        for (const auto& child : go->children())
            stack.push_back(child.get());
    }
    if (!any || behind) return std::nullopt;
    return Vec4(lo.x, lo.y, hi.x, hi.y);
}

void RenderModule::OnRender() {
    // The first frame of a scene is timed and its shader compilation counted: a level's first
    // picture should not wait for the driver's compiler.
    const bool firstOfScene = m_drawStats.frames == 0 && m_renderer->draws();
    const auto started = std::chrono::steady_clock::now();
    const long long linkedBefore = m_renderer->programsLinked();
    if (m_renderer->usesFrame()) {
        m_lastFrame = BuildFrame();
    } else {
        // Nothing looks at the scene's batches: only the overlays run, at the screen's size.
        m_lastFrame = RenderFrame{};
        m_lastFrame.width = Screen::width();
        m_lastFrame.height = Screen::height();
    }
    std::vector<RenderOverlay> overlays;
    overlays.reserve(m_overlays.size());
    for (auto& [id, overlay] : m_overlays)
        overlays.push_back(overlay);
    m_renderer->Render(m_lastFrame, overlays);
    if (firstOfScene) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", ms);
        Debug::Log("First frame of scene '" + m_drawStats.scene + "' built and drawn in " + text +
                   " ms; shader programs linked in it: " +
                   std::to_string(m_renderer->programsLinked() - linkedBefore));
    }
    CountDrawCalls(m_lastFrame.drawCalls());

    std::vector<std::filesystem::path> shots = std::move(m_pendingShots);
    m_pendingShots.clear();
    for (const std::filesystem::path& file : shots) {
        std::string why;
        if (m_renderer->WriteScreenshot(file, &why)) {
            Debug::Log("Screenshot written to " + file.string());
        } else if (m_app) {
            // The script asked for this picture: a run that cannot take it fails like its line.
            m_app->Fail("The screenshot was not written: " + why);
        } else {
            Debug::LogError("The screenshot was not written: " + why);
        }
    }
}

}  // namespace vx
