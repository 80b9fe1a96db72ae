/*
 * Turns a figure definition into live scene objects and reads the scene key that asks for this.
 * `Figure::Build` walks the definition's bones once, parents first, and gives each new object its
 * pose, then its body, collider and joint, then its mesh. From a scene file, `BuildFromScene`
 * checks the JSON value, loads the definition and skin, calls `Build` without awakening anything,
 * and then adds the requested extra components to each bone. The finished component holds
 * references to the objects, so its accessors must allow for bones destroyed later.
 */
#include "engine/figures/Figure.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/figures/MeshShape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {

// Runs during static initialisation, so both the component type and the "figure" key are known
// without a call from elsewhere. The `&&` fixes the order: the scene key is registered only once
// the type registration has reported success.
const bool s_registered = Registry::Type<Figure>("Figure").Done() && Figure::RegisterSceneExtension();

// Creates a component on the object and returns it with its own type. The cast is unchecked, so it
// relies on `AttachComponent` handing back the very object it was given.
template <class T>
T* Attach(GameObject& go) {
    return static_cast<T*>(go.AttachComponent(std::make_unique<T>()));
}

// Creates the collider that fits the bone's shape, then applies what the shapes have in common
// through the base pointer. A shape added to the enum needs a case here, because the shared
// setters dereference `collider` without a check.
void AddCollider(GameObject& go, const BoneCollider& c, const FigureBodySettings& body) {
    Collider* collider = nullptr;
    switch (c.shape) {
        case BoneCollider::Shape::Box: {
            auto* box = Attach<BoxCollider>(go);
            box->SetSize(c.size);
            collider = box;
            break;
        }
        case BoneCollider::Shape::Sphere: {
            auto* sphere = Attach<SphereCollider>(go);
            sphere->SetRadius(c.radius);
            collider = sphere;
            break;
        }
        case BoneCollider::Shape::Capsule: {
            auto* capsule = Attach<CapsuleCollider>(go);
            capsule->SetRadius(c.radius);
            capsule->SetHeight(c.height);
            capsule->SetDirection(c.direction);
            collider = capsule;
            break;
        }
    }
    // The centre belongs to the single bone, while friction and bounciness come from the figure's
    // body settings and are the same for its whole set of bones.
    collider->SetCenter(c.center);
    collider->SetFriction(body.friction);
    collider->SetBounciness(body.bounciness);
}

// Ties a bone to its parent's body. The type-specific limits are set in the branches and the
// shared settings at the end; a bone whose joint type is neither hinge nor character gets no joint
// component.
void AddJoint(GameObject& go, const BoneDefinition& bone, Rigidbody* parentBody, int iterations) {
    const BoneJoint& j = bone.joint;
    Joint* joint = nullptr;
    if (j.type == BoneJoint::Type::Hinge) {
        auto* hinge = Attach<HingeJoint>(go);
        hinge->SetLimits(true, j.minAngle, j.maxAngle);
        joint = hinge;
    } else if (j.type == BoneJoint::Type::Character) {
        auto* character = Attach<CharacterJoint>(go);
        character->SetSwingAxis(j.swingAxis);
        character->SetTwistLimits(j.lowTwist, j.highTwist);
        character->SetSwingLimits(j.swing1, j.swing2);
        character->SetSoftness(j.softness);
        joint = character;
    } else {
        return;
    }
    // The bone's origin is the pivot on its parent, and the definition's pose is the rest pose,
    // whatever pose the bones have when the joints are made.
    joint->SetAnchor(Vec3(0.0f));
    // These are the same parent-relative values that `Build` gives the bone's transform, so a
    // freshly built figure starts with its joints at rest.
    joint->SetRestPose(bone.position, bone.rotation);
    joint->SetAxis(j.axis);
    joint->SetConnectedBody(parentBody);
    joint->SetSolverIterations(iterations);
}

}  // namespace

// Works in a single pass over the bones, which is enough because a definition lists each parent
// before its children. With physics on, it may also raise the solver iterations in `Physics`; that
// setting is static, so it outlives this figure, and a figure with a lower count does not bring it
// down again.
Figure* Figure::Build(GameObject& owner, std::shared_ptr<const FigureDefinition> definition,
                      const FigureOptions& options, bool awaken) {
    World& world = owner.world();
    const std::string tag = options.tag.value_or(owner.tag());
    const int layer = options.layer.value_or(owner.layer());
    const bool meshes = options.meshes.value_or(!options.physics);

    auto* figure = Attach<Figure>(owner);
    // The component shares ownership of the definition, so the pointer from `definition()` stays
    // valid as long as the component does.
    figure->m_definition = definition;
    figure->m_physics = options.physics;

    GameObject* root = world.CreateObject(c_figureRootName, &owner);
    root->SetTag(tag);
    root->SetLayer(layer);
    figure->m_root = root;

    // Contacts are solved in as many iterations as the joints: in iterations that solve joints
    // alone, a limb that a moving platform pushed out would be pulled back into it.
    if (options.physics && Physics::solverIterations() < definition->body().jointIterations)
        Physics::SetSolverIterations(definition->body().jointIterations);

    // Name lookups for this call only. `bodies` also serves as the list of earlier bodies that a
    // new one must not collide with.
    std::vector<std::pair<std::string, GameObject*>> built;
    std::vector<std::pair<std::string, Rigidbody*>> bodies;
    // The `decltype` names the member's declared type, a plain pointer, so one lambda serves both
    // lists and can return null. A linear search is enough for eleven bones.
    auto find = [](auto& list, const std::string& name) -> decltype(list.front().second) {
        for (auto& [n, p] : list)
            if (n == name) return p;
        return nullptr;
    };
    // The order matters twice: `find` can only return objects that exist already, and `m_bones`
    // takes over this order, which callers of `bones()` then see.
    for (const BoneDefinition& def : definition->bones()) {
        GameObject* parent = def.parent == c_figureRootName ? root : find(built, def.parent);
        GameObject* bone = world.CreateObject(def.name, parent);
        bone->SetTag(tag);
        bone->SetLayer(layer);
        bone->transform().SetLocalPosition(def.position);
        bone->transform().SetLocalRotation(def.rotation);
        built.emplace_back(def.name, bone);
        figure->m_bones.emplace_back(bone);

        if (options.physics) {
            const FigureBodySettings& s = definition->body();
            auto* body = Attach<Rigidbody>(*bone);
            body->SetMass(def.mass);
            body->SetDrag(s.drag);
            body->SetAngularDrag(s.angularDrag);
            // Launches reach 40 m/s, a body length and more per step.
            body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
            body->SetInterpolation(RigidbodyInterpolation::Interpolate);
            body->SetSleepThresholds(s.sleepLinear, s.sleepAngular);
            body->SetSleepDelay(s.sleepDelay);
            // Round limbs would otherwise roll on the ground for a long while before resting.
            body->SetRollingFriction(s.rollingFriction);
            body->SetSpinningFriction(s.rollingFriction);
            body->SetInertiaScale(s.inertiaScale);
            // Each new body is paired with the earlier ones only, and joins the list after the
            // loop. Every pair is thus handled once and no body is paired with itself: eleven
            // bones give 10 + 9 + ... + 1 = 55 pairs.
            if (!s.selfCollision)
                for (auto& [otherName, other] : bodies)
                    body->IgnoreCollision(*other);
            bodies.emplace_back(def.name, body);
            figure->m_bodies.emplace_back(body);
            AddCollider(*bone, def.collider, s);
            // The parent's body is already in the list here, again because parents come first. The
            // pelvis has no joint, so its parent name, which has no body, is not looked up.
            if (def.joint.type != BoneJoint::Type::None)
                AddJoint(*bone, def, find(bodies, def.parent), s.jointIterations);
        }
        if (meshes) {
            // `Dress` settles the look from bone, definition and skin; a null skin is allowed and
            // leaves the definition's own look.
            BoneMesh look = FigureSkin::Dress(*definition, def, options.skin.get());
            auto* mesh = Attach<MeshShape>(*bone);
            mesh->kind = look.kind;
            mesh->size = look.size;
            mesh->center = look.center;
            mesh->color = look.color.value_or(Color{});
            if (options.skin)
                for (const FigureSkin::Extra& extra : options.skin->ExtrasOf(def.name)) {
                    // A piece is a child object of its own, so it follows the bone but can be
                    // turned separately. Its centre goes into the transform rather than the mesh,
                    // which makes the rotation turn the piece about its own middle. Pieces are not
                    // added to `m_bones`.
                    GameObject* piece = world.CreateObject(extra.name, bone);
                    piece->transform().SetLocalPosition(extra.center);
                    piece->transform().SetLocalEulerAngles(extra.rotation);
                    auto* shape = Attach<MeshShape>(*piece);
                    shape->kind = extra.kind;
                    shape->size = extra.size;
                    shape->color = extra.color;
                }
        }
    }
    // This comes last so that components start with the whole figure in place. Under an inactive
    // owner nothing is awakened here.
    if (awaken && owner.activeInHierarchy()) world.Awaken(owner);
    return figure;
}

// Compares the objects' current names, not the definition's, so a bone renamed at run time is
// found under its new name. Destroyed bones are skipped.
GameObject* Figure::bone(std::string_view name) const {
    for (const Ref<GameObject>& b : m_bones)
        if (GameObject* go = b.Get(); go && go->name() == name) return go;
    return nullptr;
}

// Destroyed bones stay in the list as null, which keeps index i matching bone i of the definition.
// Callers must check the entries.
std::vector<GameObject*> Figure::bones() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& b : m_bones)
        out.push_back(b.Get());
    return out;
}

// Unlike `bones()`, this drops destroyed entries, so an index here need not match the index of the
// same bone there.
std::vector<Rigidbody*> Figure::bodies() const {
    std::vector<Rigidbody*> out;
    for (const Ref<Rigidbody>& b : m_bodies)
        if (Rigidbody* body = b.Get()) out.push_back(body);
    return out;
}

// ---- the scene key -----------------------------------------------------------------------

namespace {

// Creates each listed component through the type registry and fills its fields from the remaining
// keys. Messages begin with the item's zero-based index, so the first entry is reported as item 0.
void AttachBodyComponents(GameObject& bone, const Json& list, LoadContext& ctx) {
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        std::string at = "'bodyComponents' item " + std::to_string(i);
        // The checks run left to right: `c["type"]` may only be read once the item is known to be
        // an object that has the key.
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            throw FieldError(at + ": a component needs \"type\": \"TypeName\"");
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* info = Registry::Find(typeName);
        if (!info) throw FieldError(at + ": unknown component type '" + typeName + "'");
        if (!info->create)
            throw FieldError(at + ": component type '" + typeName + "' cannot be created from a file");
        Component* component = bone.AttachComponent(info->create());
        for (auto& [key, value] : c.items()) {
            if (key == "type") continue;
            const FieldInfo* field = info->FindField(key);
            if (!field) throw FieldError(at + ": " + typeName + "." + key + ": unknown field");
            // References in the fields resolve like any other of the file, reported at the bone.
            ctx.field = "figure.bodyComponents[" + std::to_string(i) + "]." + typeName + "." + key;
            try {
                field->read(component, value, ctx);
            } catch (const FieldError& e) {
                throw FieldError(at + ": " + typeName + "." + key + ": " + e.what());
            }
        }
    }
}

// Settings are checked and files loaded before the first object is created, so an error up to the
// call of `Build` leaves the owner without a half-built figure.
void BuildFromScene(GameObject& owner, const Json& value, LoadContext& ctx) {
    FigureOptions options;
    std::string definitionPath;
    // Points into `value`, so the list is not copied; it is used only within this call.
    const Json* bodyComponents = nullptr;
    if (value.is_string()) {
        definitionPath = value.get<std::string>();
    } else if (value.is_object()) {
        for (auto& [key, v] : value.items()) {
            if (key == "definition") {
                if (!v.is_string()) throw FieldError("'definition': expected a content path");
                definitionPath = v.get<std::string>();
            } else if (key == "physics" || key == "meshes") {
                // For "meshes", `emplace()` marks the option as set and yields the bool to assign
                // to. Without the key it stays unset, and `Build` derives it from `physics`.
                if (!v.is_boolean()) throw FieldError("'" + key + "': expected true or false");
                (key == "physics" ? options.physics : options.meshes.emplace()) = v.get<bool>();
            } else if (key == "skin") {
                if (!v.is_string()) throw FieldError("'skin': expected a content path");
                std::string error;
                options.skin = FigureSkin::LoadAsset(ContentPath(ctx, v.get<std::string>()), &error);
                if (!options.skin)
                    throw FieldError("'skin': cannot load '" + v.get<std::string>() + "': " + error);
            } else if (key == "tag") {
                if (!v.is_string()) throw FieldError("'tag': expected a text");
                options.tag = v.get<std::string>();
            } else if (key == "layer") {
                if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31)
                    throw FieldError("'layer': expected an integer from 0 to 31");
                options.layer = v.get<int>();
            } else if (key == "bodyComponents") {
                if (!v.is_array()) throw FieldError("'bodyComponents': expected an array of components");
                bodyComponents = &v;
            } else {
                throw FieldError("unknown key '" + key + "'");
            }
        }
        if (definitionPath.empty()) throw FieldError("'definition': missing (the figure definition file)");
    } else {
        throw FieldError(R"(expected a figure definition path or {"definition": ..., "physics": ...})");
    }

    std::string error;
    auto definition = FigureDefinition::LoadAsset(ContentPath(ctx, definitionPath), &error);
    if (!definition) throw FieldError("cannot load '" + definitionPath + "': " + error);
    // `Build` does not check this itself. A second child of that name would make paths such as
    // "Player/Ragdoll/root/hips" ambiguous.
    if (owner.transform().Find(c_figureRootName))
        throw FieldError(std::string("the object already has a child '") + c_figureRootName + "'");

    // Passing false leaves the start to the loader, so the components added below are present,
    // with their fields read, before anything awakens.
    Figure* figure = Figure::Build(owner, definition, options, false);
    if (bodyComponents) {
        const std::string ownerPath = ctx.objectPath;
        for (GameObject* bone : figure->bones()) {
            // Problems are reported at the bone: "Player/Ragdoll/root/hips/spine2".
            std::string below;
            // Climbs from the bone to the owner and puts each name in front: "/hips" first, then
            // "/root/hips". The owner's own name is left out because `ownerPath` already ends with
            // it.
            for (Transform* t = &bone->transform(); t && &t->gameObject() != &owner; t = t->parent())
                below = "/" + t->gameObject().name() + below;
            ctx.objectPath = ownerPath + below;
            try {
                AttachBodyComponents(*bone, *bodyComponents, ctx);
            } catch (const FieldError&) {
                // The message already names the component and field, so only the key is reset.
                // `objectPath` is left at the bone, so that the report points there.
                ctx.field = "figure";
                throw;
            }
        }
        // The context is shared with the caller, so it must describe the owner again before
        // loading goes on.
        ctx.objectPath = ownerPath;
        ctx.field = "figure";
    }
}

}  // namespace

// The constant result lets the call stand in the initialiser of `s_registered`.
bool Figure::RegisterSceneExtension() {
    SceneLoader::RegisterExtension("figure", &BuildFromScene);
    return true;
}

}  // namespace vx
