#pragma once
// SaveData: the accessor through which the game reads and writes its progress and settings in the
// device's key-value store.
//
// Nothing is cached: every getter is one read of its key with the table's default, every setter one
// write that is committed to disk before it returns. A key that is missing, or that holds another
// kind than the one asked for, reads as the default. The store is `Services::Get<KeyValueStore>()`;
// without one, reads give the defaults and writes are dropped (with one warning per stretch of
// dropped writes). Main thread only.
//
// SaveData has no fields and every operation but ParamIncInt is static, so it is a plain class
// (it can derive from the engine's Component later without changing any caller).

#include <string>
#include <string_view>

namespace vx {

class SaveData {
public:
    /// "Level": the level reached, also the scene number loaded for it. Default 1.
    static int Level();
    static void SetLevel(int value);
    /// Makes Level() read `level` for the rest of this run without storing it; the first
    /// SetLevel (completing the level, say) stores its value and ends the override.
    static void OverrideLevelForThisRun(int level);
    /// "Skin": the skin number the player's figure and the rival wear. Default 0.
    static int Skin();
    static void SetSkin(int value);
    /// "coins": the coin balance. Default 0.
    static int Coins();
    static void SetCoins(int value);
    /// Adds `amount` (may be negative) to the balance, saturating at the range of an int, and
    /// stores the sum.
    static void AddCoins(int amount);
    /// "ShopMask": owned skins, one character per skin (see the shop). Default "1".
    static std::string ShopMask();
    static void SetShopMask(std::string_view value);
    /// "jump_power": factor on every push of both figures. Default 1.0.
    static float JumpPower();
    static void SetJumpPower(float value);
    /// "cam_pos": camera angle step, 0 to 9 (kept so by the writer). Default 2.
    static int CamPos();
    static void SetCamPos(int value);
    /// "env_type": backdrop variant, 0 to 2 (kept so by the writer). Default 0.
    static int EnvType();
    static void SetEnvType(int value);

    /// Whether the store holds `name` (of any kind).
    static bool HasParam(std::string_view name);

    /// Store a value under `name`. A string literal picks the text overload; a double does not
    /// compile (write 1.5f), as the store keeps 32-bit floats; a bool is stored as the integer 1 or 0.
    static void SetParam(std::string_view name, int value);
    static void SetParam(std::string_view name, float value);
    static void SetParam(std::string_view name, std::string_view value);
    static void SetParam(std::string_view name, const char* value) {
        SetParam(name, std::string_view(value ? value : ""));
    }
    static void SetParam(std::string_view name, const std::string& value) {
        SetParam(name, std::string_view(value));
    }
    static void SetParam(std::string_view name, double value) = delete;

    /// The stored value, or `defValue` when the key is missing or holds another kind. Never writes.
    static int GetParamInt(std::string_view name, int defValue);
    static float GetParamFloat(std::string_view name, float defValue);
    static std::string GetParamStr(std::string_view name, std::string_view defValue);

    /// Reads the integer under `name` (default 0), adds `addValue` (wrapping on overflow), stores
    /// the sum and returns it. The one operation on an instance.
    int ParamIncInt(std::string_view name, int addValue);
};

}  // namespace vx
