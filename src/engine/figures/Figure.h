#pragma once
// A built figure: the `root` object and the eleven bone objects made from a figure definition
// below the object that carries this component:
//
//   <owner>                          carries the Figure component
//     root
//       hips                         the pelvis: the root body of the ragdoll
//         spine2
//           head
//           shoulderL / elbowL
//           shoulderR / elbowR
//         upperLegL / lowerLegL
//         upperLegR / lowerLegR
//
// (the exact parents come from the definition; the shipped one is the above). With physics,
// every bone carries a Rigidbody, its collider and (all but hips) a joint to its parent bone's
// body; without physics the bones are a plain skeleton, for skins and pose holders. Bones carry
// a MeshShape when the figure shows meshes (by default only figures without physics do: the
// physical ragdoll is invisible and is mirrored by a skin).
//
// Scene files build figures with the object key "figure":
//
//   "figure": "figures/ragdoll.json"
//   "figure": {"definition": "figures/ragdoll.json",
//              "physics": false,                    default true
//              "meshes": true,                      default: !physics
//              "skin": "figures/skins/tomato.json", optional, colours and shapes of the meshes
//              "tag": "Player", "layer": 8,         of every built object; default: the owner's
//              "bodyComponents": [{"type": "CollosionDetection"}, ...]}
//                                                   components added to every bone, after its
//                                                   body, collider and joint (fields as in any
//                                                   component entry, references included)
//
// so that references such as "Player/Ragdoll/root/hips#Rigidbody" resolve in the same file.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/figures/FigureDefinition.h"

namespace vx {

class Rigidbody;

struct FigureOptions {
    bool physics = true;
    /// Whether bones carry a MeshShape; unset: only figures without physics do.
    std::optional<bool> meshes;
    std::shared_ptr<const FigureSkin> skin;
    /// Tag and layer of every built object; unset: the owner's.
    std::optional<std::string> tag;
    std::optional<int> layer;
};

class Figure final : public Component {
public:
    /// Builds the figure's objects below `owner` in the definition's rest pose and puts a Figure
    /// on `owner`. With `awaken` the new components are started as for any object created at
    /// run time; without it (inside a scene or template load) the loader awakens them later.
    static Figure* Build(GameObject& owner, std::shared_ptr<const FigureDefinition> definition,
                         const FigureOptions& options, bool awaken = true);

    /// Registers the "figure" key of scene objects with the scene loader. Done once at start-up
    /// by this file's own registrar; calling it again does no harm.
    static bool RegisterSceneExtension();

    const FigureDefinition* definition() const { return m_definition.get(); }
    GameObject* root() const { return m_root.Get(); }
    /// The bone object of that name, or null (unknown name, or destroyed).
    GameObject* bone(std::string_view name) const;
    /// The bone objects in the definition's order (entries read null once destroyed).
    std::vector<GameObject*> bones() const;
    /// The bones' rigid bodies, parents before children (empty without physics).
    std::vector<Rigidbody*> bodies() const;

private:
    std::shared_ptr<const FigureDefinition> m_definition;
    bool m_physics = true;
    Ref<GameObject> m_root;
    std::vector<Ref<GameObject>> m_bones;
    std::vector<Ref<Rigidbody>> m_bodies;
};

}  // namespace vx
