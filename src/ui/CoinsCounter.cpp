#include "ui/CoinsCounter.h"

#include <string>

#include "core/SaveData.h"
#include "engine/Engine.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<CoinsCounter>("CoinsCounter").Field("m_txtCoins", &CoinsCounter::m_txtCoins).Done();
}  // namespace

void CoinsCounter::OnEnable() {
    Refresh();
}

void CoinsCounter::Update() {
    m_sinceRefresh += Time::unscaledDeltaTime();
    if (m_sinceRefresh >= c_refreshSeconds) Refresh();
}

void CoinsCounter::Refresh() {
    m_sinceRefresh = 0;
    SetText(m_txtCoins, std::to_string(SaveData::Coins()));
}

}  // namespace vx
