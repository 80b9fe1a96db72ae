#pragma once
// The key-value store of the browser build: one entry of the page's localStorage holds the whole
// store, so that every write, and every transaction, replaces it in one step.
//
// Layout: the entry `c_entryName` holds a JSON object from key to the kind and value as text:
// "i:<decimal>" for an integer, "f:<8 hex digits>" for a float (its exact 32 bits, so every float
// and NaN reads back the same), "s:<text>" for text. The store is small (a few dozen keys), so a
// write rewrites a few kilobytes.
//
// Durability: localStorage writes are synchronous; a Set*/DeleteKey, or the outermost commit of a
// transaction, has reached the browser's storage when it returns, and the write observer is told
// only after that. Between BeginTransaction() and the outermost commit the writes are held here
// (this store's reads see them) and then stored together; a closed tab before that leaves none of
// them. A write the browser refuses (its storage quota is full, say) is logged with the key,
// changes nothing and is not reported to the observer; the game goes on.
//
// Every write first reads the entry again and changes only its own keys, so two tabs of the game
// do not undo each other's saves. Reads come from this store's own copy.
//
// Main thread only (the browser build has no other).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"

namespace vx {

class BrowserKeyValueStore final : public KeyValueStore {
public:
    /// The localStorage entry of the saved data.
    static constexpr const char* c_entryName = "vostrelanix/save";

    /// Opens the store kept in the entry `entryName`; null with the reason when the page has no
    /// usable storage (storage turned off in the browser's settings, say) or the entry is not a
    /// store (it is left as it was: it is the player's progress).
    [[nodiscard]] static std::unique_ptr<BrowserKeyValueStore> Open(std::string entryName, std::string* error);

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

    void BeginTransaction() override;
    bool CommitTransaction() override;
    void RollbackTransaction() override;

    /// The stored text of a value, and back (nullopt for text that is not one).
    static std::string Encode(const StoreValue& value);
    static std::optional<StoreValue> Decode(std::string_view text);

private:
    using Values = std::map<std::string, StoreValue, std::less<>>;
    /// A write or, without a value, a delete.
    struct Change {
        std::string key;
        std::optional<StoreValue> value;
    };

    BrowserKeyValueStore(std::string entryName, Values values)
        : m_entryName(std::move(entryName)), m_values(std::move(values)) {}
    void Apply(Change change);
    /// Stores `changes` over the entry's current content; false (logged) when the browser refused.
    bool Store(const std::vector<Change>& changes);

    std::string m_entryName;
    Values m_values;  // what is stored, with the open transaction's changes on top
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
    Values m_beforeTransaction;
    std::vector<Change> m_pending;
};

}  // namespace vx
