/*
 * Switches the listed objects off at scene start if a first win is known, and watches for that win
 * to save it once.
 */
#include "ui/TaglineUntilFirstWin.h"

#include "core/SaveData.h"
#include "engine/Engine.h"
#include "game/GameManager.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<TaglineUntilFirstWin>("TaglineUntilFirstWin")
                              .Field("m_objects", &TaglineUntilFirstWin::m_objects)
                              .Done();
}  // namespace

bool TaglineUntilFirstWin::FirstWinIsIn() {
    return SaveData::GetParamInt(c_key, 0) == 1 || SaveData::Level() > 1;
}

void TaglineUntilFirstWin::Start() {
    m_stored = SaveData::GetParamInt(c_key, 0) == 1;
    if (!FirstWinIsIn()) return;
    for (const Ref<GameObject>& object : m_objects)
        if (GameObject* o = object.Get()) o->SetActive(false);
}

void TaglineUntilFirstWin::Update() {
    if (m_stored) return;
    GameManager* manager = GameManager::Instance.Get();
    // Only completing scene 1 counts. The win is just saved here; the objects go off at the next
    // Start.
    if (!manager || !manager->IsLevelCompleted() || SceneManager::activeSceneIndex() != 1) return;
    m_stored = true;
    SaveData::SetParam(c_key, 1);
}

}  // namespace vx
