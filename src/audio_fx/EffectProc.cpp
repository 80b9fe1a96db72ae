#include "audio_fx/EffectProc.h"

#include <algorithm>

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<EffectProc>("EffectProc").Done();
}  // namespace

EffectProc* EffectProc::GetProc(GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* proc = obj->GetComponent<EffectProc>()) return proc;
    return obj->AddComponent<EffectProc>();
}

std::shared_ptr<Effect> EffectProc::AddEffect(std::shared_ptr<Effect> fx) {
    if (!fx) return fx;
    fx->SetTargetObj(&gameObject());
    listEffects.push_back(fx);
    return fx;
}

std::shared_ptr<Effect> EffectProc::BackEffect() const {
    return listEffects.empty() ? nullptr : listEffects.back();
}

void EffectProc::ClearEffects() {
    listEffects.clear();
}

float EffectProc::TotalTimeToEnd() const {
    float total = 0;
    for (const auto& fx : listEffects)
        total += fx->TimeLeft();
    return total;
}

void EffectProc::Update() {
    UpdateEffects();
}

void EffectProc::UpdateEffects() {
    // A step may destroy this object at once; the queue is gone with it then.
    const Ref<EffectProc> self(this);
    size_t i = 0;
    while (i < listEffects.size()) {
        // Held here so that a step which clears or refills the queue cannot free it under us.
        std::shared_ptr<Effect> fx = listEffects[i];
        if (!fx->isStarted()) fx->Start();
        fx->Update();
        if (!self) return;
        // The step may have changed the queue; go on only from where this effect still is.
        if (i >= listEffects.size() || listEffects[i] != fx) {
            auto it = std::find(listEffects.begin(), listEffects.end(), fx);
            if (it == listEffects.end()) return;
            i = static_cast<size_t>(it - listEffects.begin());
        }
        if (fx->IsEnd()) {
            listEffects.erase(listEffects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!fx->IsNext()) return;
        ++i;
    }
}

}  // namespace vx
