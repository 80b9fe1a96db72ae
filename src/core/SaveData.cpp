/*
 * Maps the game's settings onto typed reads and writes of the registered KeyValueStore. The named
 * accessors go through the GetParam functions and SetParam, which look the store up on each call
 * instead of holding a pointer. Writes pass through StoreForWrite, which also decides when to
 * warn. Level differs from the rest: an override held in memory is preferred to the stored key
 * until SetLevel clears it.
 */
#include "core/SaveData.h"

#include <limits>

#include <algorithm>

#include <spdlog/spdlog.h>

#include <cstdint>
#include <optional>

// ParamIncInt adds through uint32_t and converts back to int, which relies on this width.
static_assert(sizeof(int) == sizeof(int32_t), "saved integers are 32-bit");

#include "engine/ProcessStatic.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"

namespace vx {
namespace {

// Set while writes are being dropped for want of a store, so that a stretch of them logs once.
bool s_droppingWrites = false;

// Returns null without a store, so callers test the result before writing. Finding a store again
// rearms the warning for the next stretch.
KeyValueStore* StoreForWrite(std::string_view name) {
    KeyValueStore* store = Services::Get<KeyValueStore>();
    if (store) {
        s_droppingWrites = false;
    } else if (!s_droppingWrites) {
        s_droppingWrites = true;
        spdlog::warn("SaveData: no key-value store is registered; writes are not saved (first: '{}')", name);
    }
    return store;
}

// The level a launch asked for (--level): read as "Level" until the game writes the key.
ProcessStatic<std::optional<int>> s_levelOverride;

}  // namespace

int SaveData::Level() {
    return s_levelOverride->value_or(GetParamInt("Level", 1));
}
void SaveData::SetLevel(int value) {
    // Without this, Level() would go on returning the override after the new level had been
    // stored.
    s_levelOverride->reset();
    SetParam("Level", value);
}
void SaveData::OverrideLevelForThisRun(int level) {
    *s_levelOverride = level;
}
int SaveData::Skin() {
    return GetParamInt("Skin", 0);
}
void SaveData::SetSkin(int value) {
    SetParam("Skin", value);
}
int SaveData::Coins() {
    return GetParamInt("coins", 0);
}
void SaveData::SetCoins(int value) {
    SetParam("coins", value);
}
void SaveData::AddCoins(int amount) {
    // The sum is taken in 64 bits so that the clamp sees its true value: 2147483647 plus 1 stays
    // 2147483647. Nothing stops at zero, so 5 coins and an amount of -8 store -3; a caller that
    // spends must compare with the balance first.
    const long long sum = static_cast<long long>(Coins()) + amount;
    SetCoins(static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}
std::string SaveData::ShopMask() {
    return GetParamStr("ShopMask", "1");
}
void SaveData::SetShopMask(std::string_view value) {
    SetParam("ShopMask", value);
}
float SaveData::JumpPower() {
    return GetParamFloat("jump_power", 1.0f);
}
void SaveData::SetJumpPower(float value) {
    SetParam("jump_power", value);
}
int SaveData::CamPos() {
    return GetParamInt("cam_pos", 2);
}
void SaveData::SetCamPos(int value) {
    SetParam("cam_pos", value);
}
int SaveData::EnvType() {
    return GetParamInt("env_type", 0);
}
void SaveData::SetEnvType(int value) {
    SetParam("env_type", value);
}

bool SaveData::HasParam(std::string_view name) {
    const KeyValueStore* store = Services::Get<KeyValueStore>();
    // Without a store the answer is false, the same as for a missing key.
    return store && store->HasKey(name);
}

void SaveData::SetParam(std::string_view name, int value) {
    if (KeyValueStore* store = StoreForWrite(name)) store->SetInt(name, value);
}

void SaveData::SetParam(std::string_view name, float value) {
    if (KeyValueStore* store = StoreForWrite(name)) store->SetFloat(name, value);
}

void SaveData::SetParam(std::string_view name, std::string_view value) {
    if (KeyValueStore* store = StoreForWrite(name)) store->SetString(name, value);
}

int SaveData::GetParamInt(std::string_view name, int defValue) {
    const KeyValueStore* store = Services::Get<KeyValueStore>();
    return store ? store->GetInt(name).value_or(defValue) : defValue;
}

float SaveData::GetParamFloat(std::string_view name, float defValue) {
    const KeyValueStore* store = Services::Get<KeyValueStore>();
    return store ? store->GetFloat(name).value_or(defValue) : defValue;
}

std::string SaveData::GetParamStr(std::string_view name, std::string_view defValue) {
    const KeyValueStore* store = Services::Get<KeyValueStore>();
    if (store) {
        if (std::optional<std::string> value = store->GetString(name)) return std::move(*value);
    }
    return std::string(defValue);
}

// Unlike AddCoins this does not stop at the limit: 2147483647 plus 1 becomes -2147483648. Without
// a store the sum is still returned but not kept, so the next call starts from 0 again.
int SaveData::ParamIncInt(std::string_view name, int addValue) {
    // Two's-complement wrap on overflow rather than undefined behaviour.
    const int sum =
        static_cast<int>(static_cast<uint32_t>(GetParamInt(name, 0)) + static_cast<uint32_t>(addValue));
    SetParam(name, sum);
    return sum;
}

}  // namespace vx
