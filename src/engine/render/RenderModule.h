#pragma once
// The renderer's loop module: after each physics step it records the poses of what it draws;
// every frame it builds the frame (cameras, lighting, batches of instances, blob shadows) from
// the world and hands it to its renderer, then the overlays (the UI) draw on top.
//
// Drawing between physics steps: objects that physics steps move (bodies, and skins that copy a
// ragdoll in FixedUpdate) would visibly move in 20 ms jumps. So an object whose pose has not
// changed since the last step is drawn between its poses of the last two steps, at
// alpha = (time − fixedTime) / fixedDeltaTime — unless it belongs to a rigid body that is not
// interpolated (such a body is drawn at its last step, as asked). Objects that game code moved
// after the step (in Update) are drawn where they are. Cameras are drawn from between their
// step poses the same way.
//
// An object out of every camera's view (with the view test's margin) takes no poses in the steps;
// a step after it comes into view starts them afresh, and until then it is drawn where it is.
//
// Draw calls: one per batch (mesh + texture, solid or see-through), one per backdrop sky
// (SkyGradient), one for the procedural sky and one for all blob shadows of a camera. What lies
// wholly outside a camera's view (a sphere around each mesh) is left out of its batches; a
// cylinder small on screen is drawn with fewer sides (meshgen::CylinderSides), a batch per count.
// `drawCalls()` counts them for the last frame. With a renderer that draws, the module logs each scene's draw
// calls per frame when the scene goes and when the run ends (unless it failed): "Draw calls per frame in
// scene 'Level1': min 40, avg 52.3, max 61 over 600 frames".
//
// With a renderer that draws, the first frame of each scene is timed and the shader programs
// linked during it counted: "First frame of scene 'Level1' built and drawn in 9.5 ms; shader
// programs linked in it: 0". Every program is meant to be linked before (at the renderer's and
// the UI's start), so a level's first picture never waits for the driver's compiler.
//
// The script's screenshot line ({"do": "screenshot", "file": "menu.png"}) writes a PNG of the
// window once the frame of that line is drawn. A run without a window has no picture: the line
// logs a warning and writes nothing, so the same script still plays headless.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/EngineModule.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"

namespace vx {

class MeshRenderer;
class MeshShape;

class GameObject;
class Rigidbody;
class Transform;

class RenderModule final : public EngineModule, private WorldListener {
public:
    /// Null: a NullRenderer.
    explicit RenderModule(std::unique_ptr<Renderer> renderer = nullptr);
    ~RenderModule() override;

    /// The module of the current run, or null.
    static RenderModule* Current();

    Renderer& renderer() { return *m_renderer; }

    /// Adds a drawing after the 3D scene (see RenderOverlay); returns an id for RemoveOverlay.
    /// Overlays run in the order they were added.
    int AddOverlay(RenderOverlay overlay);
    void RemoveOverlay(int id);

    /// The frame drawn last, and its draw calls.
    const RenderFrame& lastFrame() const { return m_lastFrame; }
    int drawCalls() const { return m_lastFrame.drawCalls(); }

    /// Builds the frame of the world as it is now, without drawing it.
    RenderFrame BuildFrame() const;

    /// The part of `camera`'s picture that what is drawn under `root` (its active mesh renderers
    /// and figure shapes) fills in the frame as it is drawn now, with the poses the frame draws:
    /// (x0, y0, x1, y1), from 0 to 1 across the picture from its left and bottom edges (below 0
    /// or above 1 where it leaves the picture). Nothing when nothing under `root` is drawn or
    /// some of it lies behind the camera's near plane.
    std::optional<Vec4> ViewBounds(const Camera& camera, const Transform& root) const;

    /// Where drawing stands between the last two physics steps, in [0, 1].
    static float InterpolationAlpha(double time, double fixedTime, float fixedDelta);

    void OnStart(App& app) override;
    void OnPhysicsStep(float dt) override;
    void OnRender() override;
    void OnSceneUnloading() override;
    void OnSceneLoaded(int index) override;
    void OnQuit() override;

private:
    struct Pose {
        Vec3 position{0.0f};
        Quat rotation = math::Identity();
        Vec3 scale{1.0f};
        bool operator==(const Pose&) const = default;
    };
    struct PoseRecord {
        Transform* transform = nullptr;
        Ref<GameObject> object;
        Pose previous, current;
        uint64_t version = 0;  // the transform's world version when `current` was taken
        uint64_t place = 0;    // and its place version
        bool still = false;    // previous == current since a step that did not move it
        bool interpolate = true;
        // The body that decides `interpolate` (the nearest one above), looked up again when the
        // tracked set changes or it goes.
        Ref<Rigidbody> body;
        bool bodyKnown = false, hadBody = false;
        // A record of a listed mesh's object (`inView`) whose meshes no camera saw, with the view
        // test's margin, in the frame built last (`seenFrame`) takes no poses: it sleeps, and is
        // drawn where it is until a step after it comes into view again starts it afresh.
        // (Marked by the frame's view test, hence mutable.)
        mutable bool inView = false;
        bool asleep = false;
        mutable uint64_t seenFrame = 0;
    };
    /// Whether the record's object is drawn between its poses, by its body's setting.
    static bool Interpolates(PoseRecord& record, GameObject& go);

    static Pose PoseOf(const Transform& t);
    Pose DrawPose(const Transform& t, float alpha) const;
    std::vector<Transform*> TrackedTransforms() const;
    // A component that decides what is tracked came, went, or was switched on or off.
    void OnComponentEnabled(Component& c) override { NoteChange(c); }
    void OnComponentDisabled(Component& c) override { NoteChange(c); }
    void OnComponentDestroyed(Component& c) override { NoteChange(c); }
    void NoteChange(Component& c);

    std::unique_ptr<Renderer> m_renderer;
    std::vector<std::pair<int, RenderOverlay>> m_overlays;
    int m_nextOverlay = 1;
    // One record per tracked transform, in one flat array (the steps walk all of them), and where
    // each transform's is.
    std::vector<PoseRecord> m_poses;
    std::unordered_map<const Transform*, uint32_t> m_recordOf;
    std::vector<Transform*> m_tracked;  // what m_poses was made for, in TrackedTransforms order
    // m_tracked holds until a tracked kind of component changes or an object changes parent;
    // until then the same objects are in it and their records need no check of who they are.
    bool m_trackedStale = true;
    uint64_t m_trackedReparents = 0;
    World* m_listening = nullptr;
    // The active, enabled meshes, kept while no such component changes, nothing changes parent
    // and no layer changes (the frame's walk).
    mutable bool m_drawListsStale = true;
    mutable uint64_t m_listReparents = 0, m_listLayers = 0;
    mutable std::vector<MeshRenderer*> m_renderers;
    mutable std::vector<MeshShape*> m_shapes;
    // The view test's sphere of each listed mesh, in one flat array: round its object's origin,
    // holding the mesh however the object turns, widened by a step's travel. Worked out again
    // only when the transform's place version or the mesh's kind, size or centre changes, so
    // that the frame's walk over thousands of meshes reads little more than this array.
    struct CullEntry {
        MeshRenderer* renderer = nullptr;  // one of the two
        MeshShape* shape = nullptr;
        const Transform* transform = nullptr;
        const PoseRecord* record = nullptr;  // of the transform, while m_poses holds
        Vec3 origin{0.0f};
        float reach = -1.0f;
        uint64_t placeVersion = 0;
        int kind = -1;  // the MeshKind the sphere was worked out for; -1: not yet
        Vec3 size{0.0f}, center{0.0f};
        int layer = 0;
    };
    mutable std::vector<CullEntry> m_cull;
    mutable uint64_t m_frameCount = 0;  // frames built
    RenderFrame m_lastFrame;

    // Draw calls of the frames drawn since the scene was loaded.
    struct DrawCallStats {
        std::string scene;
        int min = 0, max = 0;
        long long sum = 0, frames = 0;
    };
    void CountDrawCalls(int drawCalls);
    void LogDrawCalls();
    DrawCallStats m_drawStats;

    // Screenshots asked for by script lines, written once this frame is drawn.
    std::vector<std::filesystem::path> m_pendingShots;
    App* m_app = nullptr;
};

}  // namespace vx
