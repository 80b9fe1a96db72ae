/*
 * At the start, and only with `m_isUsed` set, the bodies found under the object are switched to
 * interpolation in one pass; bodies added or activated afterwards keep their own setting.
 */
#include "world/SetRigidbodyParamOnScene.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<SetRigidbodyParamOnScene>("SetRigidbodyParamOnScene")
                              .Field("m_isUsed", &SetRigidbodyParamOnScene::m_isUsed)
                              .Done();
}  // namespace

void SetRigidbodyParamOnScene::Start() {
    if (!m_isUsed) return;
    for (Rigidbody* body : gameObject().GetComponentsInChildren<Rigidbody>(false))
        body->SetInterpolation(RigidbodyInterpolation::Interpolate);
}

}  // namespace vx
