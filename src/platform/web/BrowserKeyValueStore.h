#pragma once
// The key-value store of the browser build: the page's localStorage, one entry per key.
//
// Layout: the entry "<prefix><key>" holds the kind and the value as text: "i:<decimal>" for an
// integer, "f:<8 hex digits>" for a float (its exact 32 bits, so every float and NaN reads back
// the same), "s:<text>" for text. Entries without the prefix belong to other pages of the site and
// are never touched.
//
// Durability: localStorage writes are synchronous; a Set*/DeleteKey has reached the browser's
// storage when it returns, and the write observer is told only after that. A write the browser
// refuses (its storage quota is full, say) is logged with the key, changes nothing and is not
// reported to the observer; the game goes on. Reads never write.
//
// Main thread only (the browser build has no other).

#include <memory>
#include <string>

#include "platform/KeyValueStore.h"

namespace vx {

class BrowserKeyValueStore final : public KeyValueStore {
public:
    /// The prefix of the game's entries.
    static constexpr const char* c_defaultPrefix = "vostrelanix/";

    /// Opens the store; null with the reason when the page has no usable storage (storage turned
    /// off in the browser's settings, say).
    [[nodiscard]] static std::unique_ptr<BrowserKeyValueStore> Open(std::string prefix, std::string* error);

    bool HasKey(std::string_view key) const override;
    std::optional<int32_t> GetInt(std::string_view key) const override;
    std::optional<float> GetFloat(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    std::optional<StoreValue> Get(std::string_view key) const override;

    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    /// Removes the key (nothing happens when it is missing). Not reported to the write observer.
    void DeleteKey(std::string_view key) override;

    /// The entry text of a value, and back (nullopt for text that is not one).
    static std::string Encode(const StoreValue& value);
    static std::optional<StoreValue> Decode(std::string_view text);

private:
    explicit BrowserKeyValueStore(std::string prefix) : m_prefix(std::move(prefix)) {}
    void Write(std::string_view key, const StoreValue& value);

    std::string m_prefix;
};

}  // namespace vx
