#include "engine/render/RenderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "engine/TestGame.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace vx {
namespace {

using nlohmann::json;
using test_support::Scripted;
using test_support::TestGame;
using test_support::TestScene;

// Braces around one shape, as in {Shape("box")}, make a one-element array, which is the form the
// components field needs; left out, the object has no components.
json Object(const std::string& name, const Vec3& position, json components = json::array()) {
    return json{
        {"name", name}, {"position", {position.x, position.y, position.z}}, {"components", components}};
}

// Returns a plain JSON object, so a test can add further fields such as size or center before
// handing it to Object.
json Shape(const char* mesh, const Color& color = {}) {
    return json{{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", {color.r, color.g, color.b, color.a}}};
}

// The half turn about Y makes the camera face the origin from ten metres away, so what the tests
// put near the origin is in view unless they place it elsewhere on purpose.
json CameraObject() {
    return json{{"name", "Camera"},
                {"position", {0, 1, 10}},
                {"rotation", {0, 180, 0}},
                {"components", {{{"type", "Camera"}}}}};
}

// A renderer that draws nothing but, unlike the null one, takes the built frame.
class FrameTaker final : public Renderer {
public:
    // Overlays are handed to the renderer, so it has to call them itself; if this one skipped
    // them, the overlay order test would see no calls.
    void Render(const RenderFrame& frame, const std::vector<RenderOverlay>& overlays) override {
        for (const RenderOverlay& overlay : overlays)
            overlay(frame.width, frame.height);
    }
};

// A test run with the physics and render modules; the frames are built, not drawn.
struct RenderRun {
    // Modules are added here but nothing runs before Start, which leaves a test time to put more
    // files into the game's content folder. Physics is optional: scripts still get their fixed
    // steps without it.
    explicit RenderRun(json objects, bool physics = false)
        : game({TestScene{"Scene", {{"objects", objects}}}}) {
        if (physics) game.app().AddModule(std::make_unique<PhysicsModule>());
        render = game.app().AddModule(std::make_unique<RenderModule>(std::make_unique<FrameTaker>()));
    }
    void Start() { game.Start(); }
    // A pass with no target is the screen's. The reference points into the module's last frame, so
    // ask again after running another frame.
    const CameraPass& ScreenPass() {
        const RenderFrame& frame = render->lastFrame();
        for (const CameraPass& p : frame.passes)
            if (!p.target) return p;
        ADD_FAILURE() << "no camera draws to the screen";
        // The failure above does not stop the test, so the caller still needs a valid reference;
        // an empty static pass outlives the call.
        static CameraPass none;
        return none;
    }
    // Gives the first batch of that kind, or null when there is none, so check it before use.
    // Texture and mesh proportions are not compared: with a plain and a textured box in the scene,
    // either could be returned.
    const DrawBatch* Batch(MeshKind kind, bool transparent = false) {
        for (const DrawBatch& b : ScreenPass().batches)
            if (b.mesh.kind == kind && b.transparent == transparent) return &b;
        return nullptr;
    }
    TestGame game;
    // Borrowed: the app inside game owns the module, so this pointer is good only as long as game
    // lives.
    RenderModule* render = nullptr;
};

// The share is (time - fixedTime) / step, held to 0..1. With a step of 0.02, time 0.055 after a
// step at 0.04 gives 0.015 / 0.02 = 0.75; time 0.10 would give 3 and is held at 1; time 0.03,
// before the step, would be negative and is held at 0.
TEST(RenderModuleTest, InterpolationAlphaIsTheShareOfTheStepSinceTheLastOne) {
    struct Case {
        double time, fixedTime;
        float expected;
    } cases[] = {
        {0.01, 0.0, 0.5f},    {0.04, 0.04, 0.0f},
        {0.055, 0.04, 0.75f}, {0.10, 0.04, 1.0f},  // never drawn past the last step
        {0.03, 0.04, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(RenderModule::InterpolationAlpha(c.time, c.fixedTime, 0.02f), c.expected, 1e-5f);
    }
    // A step of zero leaves nothing to divide by; the answer is 1, the newest pose.
    EXPECT_EQ(RenderModule::InterpolationAlpha(0.5, 0.0, 0.0f), 1.0f);
}

TEST(RenderModuleTest, WithTheNullRendererNoFrameIsBuiltButOverlaysStillRun) {
    TestGame game({TestScene{
        "Scene", {{"objects", json::array({CameraObject(), Object("Box", {0, 0, 0}, {Shape("box")})})}}}});
    RenderModule* render = game.app().AddModule(std::make_unique<RenderModule>());
    int overlays = 0;
    render->AddOverlay([&](int width, int height) {
        ++overlays;
        EXPECT_EQ(width, Screen::width());
        EXPECT_EQ(height, Screen::height());
    });
    game.Start();
    game.Frames(3);
    EXPECT_EQ(overlays, 3);
    EXPECT_TRUE(render->lastFrame().passes.empty()) << "nothing would look at the batches";
    EXPECT_FALSE(render->BuildFrame().passes.empty()) << "a frame can still be built on request";
}

TEST(RenderModuleTest, ObjectsMovedByPhysicsStepsAreDrawnBetweenTheirLastTwoPoses) {
    // No physics module is added, so the scripts alone move these objects. The three shapes differ
    // in mesh kind so that each can be found by its own batch.
    RenderRun run(json::array({CameraObject(), Object("Stepper", {0, 0, 0}, {Shape("box")}),
                               Object("Frame", {0, 0, 0}, {Shape("sphere")}),
                               Object("Body", {0, 0, 0}, {Shape("cylinder")})}));
    run.Start();
    World& world = run.game.world();
    // Moves one metre along X in every physics step.
    world.Find("Stepper")->AddComponent<Scripted>()->onFixedUpdate = [](Scripted& s) {
        // One step adds exactly 1, which makes the drawn x readable as steps done plus a share of
        // the next, less one.
        s.transform().SetPosition(s.transform().position() + Vec3(1, 0, 0));
    };
    // Moves every frame, in Update.
    world.Find("Frame")->AddComponent<Scripted>()->onUpdate = [](Scripted& s) {
        s.transform().SetPosition(s.transform().position() + Vec3(0, 1, 0));
    };
    // A body that is not interpolated, moved in the steps as well.
    GameObject* body = world.Find("Body");
    // Having a Rigidbody changes the rule: its own interpolation setting then decides whether the
    // drawn pose is blended, and by default it is not.
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<Scripted>()->onFixedUpdate = [](Scripted& s) {
        s.transform().SetPosition(s.transform().position() + Vec3(0, 0, 1));
    };

    // The camera follows in the physics steps, as the level's camera does.
    world.Find("Camera")->AddComponent<Scripted>()->onFixedUpdate = [](Scripted& s) {
        s.transform().SetPosition(s.transform().position() + Vec3(1, 0, 0));
    };

    run.game.Frame(0.02);  // step 1: x = 1 (first pose seen)
    run.game.Frame(0.02);  // step 2: x = 2
    // Time is now 0.05 and the last step was at 0.04, so the share is 0.5 and the box is drawn at
    // 1 + 0.5 * (2 - 1) = 1.5, behind its real x of 2.
    run.game.Frame(0.01);  // half way to step 3
    ASSERT_NE(run.Batch(MeshKind::Box), nullptr);
    EXPECT_NEAR(run.Batch(MeshKind::Box)->instances[0].model[3].x, 1.5f, 1e-4f);
    EXPECT_NEAR(run.ScreenPass().eye.x, 1.5f, 1e-4f);
    // The last column of the inverted view matrix is the camera's position. It must agree with
    // eye, or the picture and whatever uses the eye point would disagree while the camera moves.
    EXPECT_NEAR(glm::inverse(run.ScreenPass().view)[3].x, 1.5f, 1e-4f);
    // Time 0.055 makes the share 0.75, so x becomes 1.75 with no new step taken.
    run.game.Frame(0.005);
    EXPECT_NEAR(run.Batch(MeshKind::Box)->instances[0].model[3].x, 1.75f, 1e-4f);
    // Moved after the step: drawn where it is.
    EXPECT_NEAR(run.Batch(MeshKind::Sphere)->instances[0].model[3].y,
                world.Find("Frame")->transform().position().y, 1e-5f);
    // Blending at this share would have given 1.75; the full 2 shows that the body is drawn at its
    // latest step.
    EXPECT_NEAR(run.Batch(MeshKind::Cylinder)->instances[0].model[3].z, 2.0f, 1e-5f);

    // Switched on in the middle of the run: from here the body is blended like the box, and half
    // way after step 3 it is drawn between 2 and 3.
    body->GetComponent<Rigidbody>()->SetInterpolation(RigidbodyInterpolation::Interpolate);
    run.game.Frame(0.005);  // step 3: z = 3
    run.game.Frame(0.01);   // half way to step 4
    EXPECT_NEAR(run.Batch(MeshKind::Cylinder)->instances[0].model[3].z, 2.5f, 1e-4f);
}

TEST(RenderModuleTest, AnObjectComingIntoViewIsDrawnWhereItIsThenBetweenItsPosesAgain) {
    // Far to the side of the camera (at z = 10 looking toward -Z), moving 1 m toward the view in
    // every physics step: out of view it takes no poses, and on coming back it starts afresh.
    RenderRun run(json::array({CameraObject(), Object("Comer", {-40, 1, 0}, {Shape("box")})}));
    run.Start();
    World& world = run.game.world();
    Transform& comer = world.Find("Comer")->transform();
    comer.gameObject().AddComponent<Scripted>()->onFixedUpdate = [](Scripted& s) {
        s.transform().SetPosition(s.transform().position() + Vec3(1, 0, 0));
    };
    for (int i = 0; i < 5; ++i)
        run.game.Frame(0.02);
    EXPECT_EQ(run.Batch(MeshKind::Box), nullptr);
    comer.SetPosition({0, 1, 0});  // in view at once
    run.game.Frame(0.01);          // no step: drawn where it is
    ASSERT_NE(run.Batch(MeshKind::Box), nullptr);
    EXPECT_NEAR(run.Batch(MeshKind::Box)->instances[0].model[3].x, 0.0f, 1e-5f);
    run.game.Frame(0.01);  // a step (x = 1) that starts its poses afresh
    EXPECT_NEAR(run.Batch(MeshKind::Box)->instances[0].model[3].x, 1.0f, 1e-5f);
    run.game.Frame(0.02);  // the next (x = 2), then half way to the one after
    run.game.Frame(0.01);
    EXPECT_NEAR(run.Batch(MeshKind::Box)->instances[0].model[3].x, 1.5f, 1e-4f);
}

// Batches are split by mesh, texture and transparency. Colour belongs to each instance, so the
// three colours cycling over the boxes must not split them.
TEST(RenderModuleTest, SameMeshAndTextureShareOneDrawCallWhateverTheColour) {
    json objects = json::array({CameraObject()});
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // All in the camera's view.
    for (int i = 0; i < 40; ++i)
        objects.push_back(
            Object("Box" + std::to_string(i), {-i * 0.05f, 0, 0}, {Shape("box", colors[i % 3])}));
    for (int i = 0; i < 10; ++i)
        objects.push_back(Object("Ball" + std::to_string(i), {-i * 0.2f, 2, 0}, {Shape("sphere")}));
    // An alpha of 0.5 is what puts this box in a transparent batch, apart from the solid boxes
    // with the same mesh.
    objects.push_back(Object("Glass", {0, 3, 0}, {Shape("box", {1, 1, 1, 0.5f})}));
    RenderRun run(objects);
    run.Start();
    // Set on the loaded component, since the scene JSON here names no texture. It takes Box0 out
    // of the shared batch, leaving 39 of the 40.
    auto texture = std::make_shared<Texture>(2, 2);
    run.game.world().Find("Box0")->GetComponent<MeshRenderer>()->texture = texture;
    run.game.Frame();

    const CameraPass& pass = run.ScreenPass();
    ASSERT_EQ(pass.batches.size(), 4u);  // boxes, the textured box, balls, the see-through box
    std::map<std::string, size_t> sizes;
    for (const DrawBatch& b : pass.batches) {
        std::string name = std::string(MeshKindName(b.mesh.kind)) + (b.texture ? "+texture" : "") +
                           (b.transparent ? "+transparent" : "");
        // Two batches with the same name would overwrite each other here; the check for four
        // batches above, together with four names below, rules that out.
        sizes[name] = b.instances.size();
    }
    EXPECT_EQ(sizes, (std::map<std::string, size_t>{
                         {"box", 39}, {"box+texture", 1}, {"sphere", 10}, {"box+transparent", 1}}));
    EXPECT_TRUE(pass.batches.back().transparent);  // drawn after every solid batch
    EXPECT_EQ(run.render->drawCalls(), 5);         // four batches and the sky
}

TEST(RenderModuleTest, WhatLiesWhollyOutsideTheCamerasViewIsLeftOutOfItsBatches) {
    // The camera stands at z = 10 looking toward -Z, 60 degrees high, 1000 m deep.
    json big = Shape("box");
    big["size"] = {30, 1, 1};
    json objects = json::array({CameraObject(), Object("InFront", {0, 1, 0}, {Shape("box")}),
                                Object("Behind", {0, 1, 20}, {Shape("box")}),
                                Object("FarLeft", {-60, 1, 0}, {Shape("box")}),
                                Object("ReachingIn", {-18, 1, 0}, {big}),  // its middle is out of view
                                Object("PastTheFarPlane", {0, 1, -1200}, {Shape("box")}),
                                Object("BallBehind", {0, 1, 15}, {Shape("sphere")})});
    RenderRun run(objects);
    run.Start();
    run.game.Frame();
    const DrawBatch* boxes = run.Batch(MeshKind::Box);
    ASSERT_NE(boxes, nullptr);
    std::vector<float> xs;
    for (const DrawInstance& d : boxes->instances)
        xs.push_back(d.model[3].x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{-18, 0})) << "the box in front and the long one reaching into view";
    EXPECT_EQ(run.Batch(MeshKind::Sphere), nullptr) << "a batch with nothing in view is no draw call";
    EXPECT_EQ(run.render->drawCalls(), 2);  // the boxes and the sky
}

TEST(RenderModuleTest, ACylinderSmallOnScreenIsDrawnWithFewerSides) {
    // The camera at z = 10 looks toward -Z, 60 degrees high, on a 540 by 960 screen: a coin's
    // body (0.56 m across) 10 m away is 23 pixels across its radius, 2 m away 116, 100 m away 2.3.
    Screen::SetSize(540, 960);
    json body = Shape("cylinder");
    body["size"] = {0.56, 0.09, 0.56};
    json objects = json::array({CameraObject(), Object("Near", {0, 1, 8}, {body}),
                                Object("Coin", {0.5f, 1, 0}, {body}), Object("Far", {3, 1, -90}, {body})});
    RenderRun run(objects);
    run.Start();
    run.game.Frame();
    std::map<float, int> sidesByDepth;  // z of each instance -> the sides it is drawn with
    for (const DrawBatch& b : run.ScreenPass().batches)
        if (b.mesh.kind == MeshKind::Cylinder)
            for (const DrawInstance& d : b.instances)
                sidesByDepth[d.model[3].z] = b.mesh.sides == 0 ? meshgen::c_segments : b.mesh.sides;
    EXPECT_EQ(sidesByDepth, (std::map<float, int>{{8.0f, 24}, {0.0f, 16}, {-90.0f, 8}}));
    EXPECT_EQ(run.render->drawCalls(), 4);  // a batch per count of sides and the sky
}

TEST(RenderModuleTest, ChangesAfterAFrameReachTheViewTestOfTheNext) {
    // The view test keeps each mesh's bounds between frames: every change that moves a mesh into
    // or out of view must reach it. The camera at z = 10 looks toward -Z, 60 degrees high.
    json arm = Object("Arm", {-40, 1, 0});
    arm["children"] = {Object("Hand", {40, 0, 0}, {Shape("box")})};
    json spinner = Object("Spinner", {3, 1, 0});
    spinner["children"] = {Object("Face", {0, 0, 0}, {Shape("box")})};
    json objects = json::array({CameraObject(), Object("Grows", {-60, 1, 0}, {Shape("box")}), arm,
                                Object("Hidden", {-1, 2, 0}, {Shape("box")}),
                                Object("Layered", {1, 1, 0}, {Shape("box")}),
                                Object("Gone", {2, 1, 0}, {Shape("box")}), spinner});
    RenderRun run(objects);
    run.Start();
    auto boxesAt = [&run] {
        std::vector<float> xs;
        if (const DrawBatch* boxes = run.Batch(MeshKind::Box))
            for (const DrawInstance& d : boxes->instances)
                xs.push_back(std::round(d.model[3].x));
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    run.game.Frame();
    ASSERT_EQ(boxesAt(), (std::vector<float>{-1, 0, 1, 2, 3}));

    World& world = run.game.world();
    world.Find("Grows")->GetComponent<MeshRenderer>()->size = {130, 1, 1};          // now reaches into view
    world.Find("Arm")->transform().SetLocalRotation(math::FromEuler({0, 180, 0}));  // the hand to x = -80
    world.Find("Hidden")->SetActive(false);
    world.Find("Camera")->GetComponent<Camera>()->cullingMask = ~(1 << 9);
    world.Find("Layered")->SetLayer(9);
    world.Destroy(world.Find("Gone")->GetComponent<MeshRenderer>());
    world.Find("Spinner")->transform().SetLocalRotation(math::FromEuler({0, 0, 90}));  // its face stays
    run.game.Frame();
    EXPECT_EQ(boxesAt(), (std::vector<float>{-60, 3}));
}

TEST(RenderModuleTest, ViewBoundsCoverWhatIsDrawnUnderTheRootAndNothingElse) {
    // The camera at z = 10 looks toward -Z (+X shows on the left), 60 degrees high, on a square
    // screen: at 10 m a metre is 1 / (20 tan 30°) = 0.0866 of the picture.
    json body = Shape("box");
    body["size"] = {1, 2, 0.01};
    json head = Shape("sphere");
    json arm = Shape("capsule");
    arm["size"] = {0.2, 1.2, 0.2};  // 0.2 across, 1.2 from end to end along its Y
    json figure = Object("Figure", {2, 0, 0}, {body});
    figure["children"] = {Object("Head", {0, 1.5, 0}, {head}), Object("Arm", {1.1, 0, 0}, {arm})};
    figure["children"][1]["rotation"] = {0, 0, 90};  // lying along X: from 0.5 to 1.7 beyond the body
    json hidden = Object("Hidden", {0, 9, 0}, {Shape("box")});
    hidden["active"] = false;
    figure["children"].push_back(hidden);
    json objects = json::array({CameraObject(), figure, Object("Other", {-3, 0, 0}, {Shape("box")})});
    objects[0]["position"] = {0, 0, 10};
    RenderRun run(objects);
    Screen::SetSize(1000, 1000);
    run.Start();
    run.game.Frame();
    const Camera* camera = run.game.world().Find("Camera")->GetComponent<Camera>();
    const Transform& root = run.game.world().Find("Figure")->transform();
    const std::optional<Vec4> bounds = run.render->ViewBounds(*camera, root);
    ASSERT_TRUE(bounds.has_value());
    const float metre = 1.0f / (20.0f * std::tan(30.0f * math::c_deg2Rad));
    EXPECT_NEAR(bounds->x, 0.5f - (2.0f + 1.7f) * metre, 0.002f) << "the arm's far end, on the left";
    EXPECT_NEAR(bounds->z, 0.5f - (2.0f - 0.5f) * metre, 0.002f) << "the body's side toward the middle";
    EXPECT_NEAR(bounds->y, 0.5f - 1.0f * metre, 0.002f) << "the body's foot";
    EXPECT_NEAR(bounds->w, 0.5f + 2.0f * metre, 0.002f) << "the top of the head";

    // Something behind the camera gives no bounds.
    run.game.world().Find("Figure")->transform().SetPosition({0, 0, 12});
    EXPECT_FALSE(run.render->ViewBounds(*camera, root).has_value());
}

TEST(RenderModuleTest, ABackdropSkyIsOneDrawCallFacingTheCameraWhenInView) {
    auto sky = [](const Vec3& at, const Vec3& euler, json colors) {
        json o = Object("Sky", at, {{{"type", "SkyGradient"}, {"size", {40, 20}}, {"colors", colors}}});
        o["rotation"] = {euler.x, euler.y, euler.z};
        return o;
    };
    struct Case {
        const char* name;
        json object;
        size_t skies;
    } cases[] = {
        {"in front, its front turned away", sky({0, 5, -30}, {0, 180, 0}, {"#ff0000", "#00ff00", "#0000ff"}),
         1},
        {"behind the camera", sky({0, 5, 60}, {0, 0, 0}, {"#ff0000", "#00ff00"}), 0},
        {"without colours", sky({0, 5, -30}, {0, 0, 0}, json::array()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderRun run(json::array({CameraObject(), c.object}));
        run.Start();
        run.game.Frame();
        const CameraPass& pass = run.ScreenPass();
        ASSERT_EQ(pass.skies.size(), c.skies);
        EXPECT_TRUE(pass.batches.empty()) << "a sky is not a mesh batch";
        EXPECT_EQ(run.render->drawCalls(), 1 + static_cast<int>(c.skies));
        if (c.skies == 0) continue;
        const SkyGradientDraw& s = pass.skies[0];
        EXPECT_EQ(s.colors, (std::vector<Vec3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
        EXPECT_GT(glm::dot(s.normal, pass.eye - Vec3(s.model[3])), 0.0f) << "lit on the side the camera sees";
        EXPECT_NEAR(glm::length(Vec3(s.model[0])), 40.0f, 1e-4f);
        EXPECT_NEAR(glm::length(Vec3(s.model[1])), 20.0f, 1e-4f);
    }
}

TEST(RenderModuleTest, AGlowIsAQuadTurnedToTheEyeThatCoversTheBallsOutline) {
    // The camera stands at (0, 1, 10). Glows of diameter 0.8 (radius 0.4) at several places, and
    // one that the eye is inside.
    struct Case {
        const char* name;
        Vec3 at;
        bool drawn;
    } cases[] = {
        {"straight ahead", {0, 1, 0}, true},
        {"up and to the side", {3, 4, -5}, true},
        {"close by", {0, 1, 8.5f}, true},
        {"round the eye", {0, 1, 9.9f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json glow = Shape("glow", Color{1, 0.9f, 0.4f, 0.25f});
        glow["size"] = {0.8, 0.8, 0.8};
        RenderRun run(json::array({CameraObject(), Object("Glow", c.at, {glow})}));
        run.Start();
        run.game.Frame();
        const DrawBatch* batch = run.Batch(MeshKind::Glow, true);
        if (!c.drawn) {
            EXPECT_EQ(batch, nullptr);
            continue;
        }
        ASSERT_NE(batch, nullptr);
        ASSERT_EQ(batch->instances.size(), 1u);
        const glm::mat4& m = batch->instances[0].model;
        const Vec3 eye = run.ScreenPass().eye;
        const Vec3 toEye = glm::normalize(eye - c.at);
        const Vec3 right(m[0]), up(m[1]), toward(m[2]), at(m[3]);
        EXPECT_NEAR(glm::dot(glm::normalize(toward), toEye), 1.0f, 1e-4f) << "turned to the eye";
        EXPECT_NEAR(glm::dot(right, up), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(right, toward), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(at, c.at + toEye * 0.4f), 0.0f, 1e-4f) << "at the ball's nearest point";
        // The quad's edge and the ball's outline are seen under the same angle from the eye.
        const float d = glm::distance(eye, c.at);
        const float outline = std::asin(0.4f / d);
        const float edge = std::atan(glm::length(right) / glm::distance(eye, at));
        EXPECT_NEAR(edge, outline, 1e-4f);
        EXPECT_NEAR(glm::length(right), glm::length(up), 1e-5f);
    }
}

TEST(RenderModuleTest, CamerasWithATargetDrawFirstAndOnlyTheirLayers) {
    // In front of both cameras.
    json preview = Object("Preview", {0, 0, 5}, {Shape("sphere")});
    // Layer 8 matches the bit 1 << 8 in the second camera's mask; the box keeps its default layer
    // and is filtered out there.
    preview["layer"] = 8;
    RenderRun run(json::array({CameraObject(), Object("Box", {0, 0, 0}, {Shape("box")}), preview}));
    run.Start();
    // Left unmoved and unturned, this camera looks along +Z from the origin, with the sphere five
    // metres ahead and the box at its own position.
    GameObject* shopCamera = run.game.world().CreateObject("ShopCamera");
    auto* camera = shopCamera->AddComponent<Camera>();
    camera->targetTexture = std::make_shared<RenderTexture>(128, 64);
    camera->cullingMask = 1 << 8;
    camera->clearFlags = CameraClearFlags::SolidColor;
    run.game.Frame();

    const RenderFrame& frame = run.render->lastFrame();
    ASSERT_EQ(frame.passes.size(), 2u);
    // This pass comes first although its camera was created last, so the order follows from having
    // a target and not from creation.
    EXPECT_EQ(frame.passes[0].target, camera->targetTexture);
    EXPECT_EQ(frame.passes[0].width, 128);
    ASSERT_EQ(frame.passes[0].batches.size(), 1u);
    EXPECT_EQ(frame.passes[0].batches[0].mesh.kind, MeshKind::Sphere);
    EXPECT_EQ(frame.passes[1].batches.size(), 2u);  // the screen's camera sees every layer
    // One batch for the preview, whose solid clear colour replaces the sky, then two batches and a
    // sky for the screen.
    EXPECT_EQ(frame.drawCalls(), 1 + 3);            // the preview has no sky
}

// The capsule is 2 high and 0.5 across, a ratio of 4. The plane is 4 by 6 on an object scaled by
// 2, so it ends up 8 by 12, and its centre at y = 1 moves to 2.
TEST(RenderModuleTest, SizesScaleTheUnitMeshesInTheObjectsSpace) {
    json capsule = Shape("capsule");
    capsule["size"] = {0.5, 2.0, 0.5};
    json plane = Shape("plane");
    plane["size"] = {4, 1, 6};
    plane["center"] = {0, 1, 0};
    json planeObject = Object("Floor", {0, 0, 0}, {plane});
    planeObject["scale"] = {2, 2, 2};
    RenderRun run(json::array({CameraObject(), Object("Limb", {0, 0, 0}, {capsule}), planeObject}));
    run.Start();
    run.game.Frame();
    const DrawBatch* limb = run.Batch(MeshKind::Capsule);
    ASSERT_NE(limb, nullptr);
    EXPECT_EQ(limb->mesh, MeshKey::Capsule(4.0f));  // round caps: the height per diameter picks the mesh
    EXPECT_NEAR(limb->instances[0].model[0].x, 0.5f, 1e-5f);
    // The height scale is the diameter of 0.5, not the height of 2: the chosen mesh is already
    // four diameters tall, and 4 * 0.5 = 2. Scaling by the height would stretch the caps.
    EXPECT_NEAR(limb->instances[0].model[1].y, 0.5f, 1e-5f);
    const DrawBatch* floor = run.Batch(MeshKind::Plane);
    ASSERT_NE(floor, nullptr);
    EXPECT_NEAR(floor->instances[0].model[0].x, 8.0f, 1e-5f);
    EXPECT_NEAR(floor->instances[0].model[2].z, 12.0f, 1e-5f);
    EXPECT_NEAR(floor->instances[0].model[3].y, 2.0f, 1e-5f);  // the centre is scaled with the object
}

// Only the mode and fog factor vary between cases. The keys must stay spelled exactly like this
// for the values to reach the component. The three ambient colours differ from one another so that
// a mix-up shows.
json LightPreset(int mode, float fogFactor) {
    return json{{"lightColor", {1, 0.5, 0.25}},          {"lightIntensivity", 2.0},
                {"ambientSkyColor", {0.9, 0.8, 0.7}},    {"ambientEquatorColor", {0.5, 0.4, 0.3}},
                {"ambientGroundColor", {0.2, 0.1, 0.0}}, {"LightMode", mode},
                {"fogColor", {0.7, 0.7, 0.8}},           {"fogDesityFactor", fogFactor}};
}

// The fog's end is 100 divided by the factor: 2 gives 50, 0.5 gives 200 and 1 gives 100. The
// light's colour is multiplied by its intensity, so (1, 0.5, 0.25) at 2 becomes (2, 1, 0.5), and
// values above 1 are kept.
TEST(RenderModuleTest, LightingPresetsReachTheFrameLightFogAndAmbient) {
    struct Case {
        int mode;
        float fogFactor;
        float fogEnd;
    } cases[] = {{0, 2.0f, 50.0f}, {1, 0.5f, 200.0f}, {2, 1.0f, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        json light =
            Object("Sun", {0, 10, 0},
                   {{{"type", "SceneLightning"}, {"sceneLights", {LightPreset(c.mode, c.fogFactor)}}}});
        light["rotation"] = {90, 0, 0};  // shining straight down
        RenderRun run(json::array({CameraObject(), light}));
        run.Start();
        run.game.Frame();
        const SceneLighting& l = run.render->lastFrame().lighting;
        EXPECT_TRUE(l.fog);
        EXPECT_FLOAT_EQ(l.fogStart, 0.0f);
        EXPECT_NEAR(l.fogEnd, c.fogEnd, 1e-3f);
        // FogFactor is given only a distance and takes the fog range from shared settings; at the
        // fog's end it must reach full fog.
        EXPECT_NEAR(RenderSettings::FogFactor(c.fogEnd), 1.0f, 1e-6f);
        EXPECT_NEAR(l.fogColor.z, 0.8f, 1e-6f);
        EXPECT_NEAR(glm::distance(l.lightDirection, Vec3(0, -1, 0)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(l.lightColor, Vec3(2, 1, 0.5f)), 0.0f, 1e-5f);
        switch (c.mode) {
            case 0:  // from the sky: its own colours
                // The preset's own ambient colours are ignored in this mode; a fixed share of the
                // sky's colours takes their place.
                EXPECT_NEAR(glm::distance(l.ambientSky, l.sky.top * c_skyAmbientShare), 0.0f, 1e-5f);
                EXPECT_NEAR(glm::distance(l.ambientGround, l.sky.ground * c_skyAmbientShare), 0.0f, 1e-5f);
                break;
            case 1:
                EXPECT_NEAR(glm::distance(l.ambientSky, Vec3(0.9f, 0.8f, 0.7f)), 0.0f, 1e-5f);
                EXPECT_NEAR(glm::distance(l.ambientEquator, Vec3(0.5f, 0.4f, 0.3f)), 0.0f, 1e-5f);
                EXPECT_NEAR(glm::distance(l.ambientGround, Vec3(0.2f, 0.1f, 0.0f)), 0.0f, 1e-5f);
                break;
            case 2:  // flat: the sky colour alone, everywhere
                // Compared exactly, because flat mode must use one value three times; the preset's
                // equator and ground colours have no effect.
                EXPECT_EQ(l.ambientEquator, l.ambientSky);
                EXPECT_EQ(l.ambientGround, l.ambientSky);
                EXPECT_NEAR(glm::distance(l.ambientGround, Vec3(0.9f, 0.8f, 0.7f)), 0.0f, 1e-5f);
                break;
        }
    }
}

TEST(RenderModuleTest, OverlaysRunAfterTheSceneInTheOrderAddedUntilRemoved) {
    RenderRun run(json::array({CameraObject()}));
    run.Start();
    Screen::SetSize(540, 960);
    std::vector<std::string> calls;
    // The returned number is the handle for removing this overlay later. The second one's is
    // dropped because it stays to the end.
    int first = run.render->AddOverlay(
        [&](int w, int h) { calls.push_back("ui " + std::to_string(w) + "x" + std::to_string(h)); });
    run.render->AddOverlay([&](int, int) { calls.push_back("fps"); });
    run.game.Frame();
    run.render->RemoveOverlay(first);
    run.game.Frame();
    // Two calls from the first frame and one from the second: removing the first overlay leaves
    // the other running.
    EXPECT_EQ(calls, (std::vector<std::string>{"ui 540x960", "fps", "fps"}));
}

TEST(RenderModuleTest, AnUnknownMeshNameIsALoadErrorNamingTheField) {
    // Loaded directly rather than through Start, so the loader's exception can be caught here. The
    // message has to name the object, the field and the bad value, enough to find the mistake in a
    // scene file.
    TestGame game({TestScene{"Bad", {{"objects", {Object("Thing", {0, 0, 0}, {Shape("cone")})}}}}});
    try {
        SceneLoader::LoadScene(game.world(), game.Content(), "scenes/Bad.json");
        FAIL() << "the scene loaded";
    } catch (const SceneError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("Thing"), std::string::npos) << message;
        EXPECT_NE(message.find("mesh"), std::string::npos) << message;
        EXPECT_NE(message.find("cone"), std::string::npos) << message;
    }
}

// The renderer's level-sized course (tests/fixtures/render) with the shipped figures.
json CourseObjects() {
    std::ifstream in(std::filesystem::path(VX_TEST_FIXTURES) / "render" / "scenes" / "Course.json");
    // The objects are copied out of the parsed document, which is gone once this returns.
    return json::parse(in)["objects"];
}

TEST(RenderModuleTest, ALevelSizedCourseStaysFarBelow150DrawCallsWithShadowsUnderFiguresAndCasters) {
    RenderRun run(CourseObjects(), true);
    // The figures must be in the game's content folder before Start loads the scene that uses
    // them.
    std::filesystem::copy(std::filesystem::path(VX_DEFAULT_CONTENT) / "figures",
                          run.game.Content() / "figures", std::filesystem::copy_options::recursive);
    run.Start();
    // A camera that sees the whole course.
    run.game.world().Find("Main Camera")->GetComponent<Camera>()->fieldOfView = 170;
    run.game.Frames(30);
    const CameraPass& pass = run.ScreenPass();
    size_t instances = 0;
    for (const DrawBatch& b : pass.batches)
        instances += b.instances.size();
    // An exact count, so editing the course or the figures means updating it.
    EXPECT_EQ(instances, 83u);  // ground, steps, coins, posts, ball and two skins' bones and pieces
    EXPECT_LE(run.render->drawCalls(), 150);
    // This is the bound that bites: with 83 instances, drawing each on its own would pass the
    // limit of 150 but fail here.
    EXPECT_LE(run.render->drawCalls(), 12);
    // The two skins and the ball; the invisible physical ragdolls cast none.
    ASSERT_EQ(pass.shadows.size(), 3u);
    for (const DrawInstance& disc : pass.shadows) {
        // Accepts heights from 0.005 to 0.025; a shadow placed at its caster's own height would
        // fail.
        EXPECT_NEAR(disc.model[3].y, 0.015f, 0.01f);  // on the ground's top
        EXPECT_GT(disc.color.w, 0.0f);
    }
}

}  // namespace
}  // namespace vx
