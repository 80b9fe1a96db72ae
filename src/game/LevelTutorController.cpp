#include "game/LevelTutorController.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<LevelTutorController>("LevelTutorController")
                              .Field("m_text", &LevelTutorController::m_text)
                              .Handler("EnableTutor", &LevelTutorController::EnableTutor)
                              .Done();
}  // namespace

void LevelTutorController::Awake() {
    if (m_text) m_text->SetActive(false);
    Instance = this;
}

void LevelTutorController::EnableTutor(bool isEnable) {
    if (m_text) m_text->SetActive(isEnable);
}

}  // namespace vx
