#pragma once
// What game code needs of the engine in one include: objects, components, references, time,
// random numbers, the log, scenes and templates of the current run.

#include <filesystem>

#include "engine/App.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/ProcessStatic.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Registry.h"
#include "engine/Routine.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace vx {

/// The world of the current run (there is always one while game code runs).
World& CurrentWorld();
/// Destroys at the end of the frame, or after `delaySeconds` of game time.
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
/// Destroys at once: OnDisable and OnDestroy run now and every Ref to it reads as null.
void DestroyImmediate(GameObject* object);
/// Creates the template's object at a world pose, under `parent` if given, and awakens it.
/// Null (with the reason logged) if the template cannot be built.
GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
/// The per-application persistent data folder of this run.
std::filesystem::path persistentDataPath();

}  // namespace vx
