#pragma once
// A key-value store kept whole in one text entry of a small named-entry storage: the page's
// localStorage in the browser build (src/platform/web/BrowserKeyValueStore.h supplies the calls into it), a
// map in memory in the tests. Everything but those calls lives here, so the native tests build it.
//
// Layout: the entry holds a JSON object from key to the kind and value as text: "i:<decimal>" for
// an integer, "f:<8 hex digits>" for a float (its exact 32 bits, so every float and NaN reads back
// the same), "s:<text>" for text. The store is small (a few dozen keys), so a write rewrites a few
// kilobytes.
//
// Durability: the entry storage's writes are synchronous; a Set*/DeleteKey, or the outermost
// commit of a transaction, has reached the storage when it returns, and the write observer is
// told only after that. Between BeginTransaction() and the outermost commit the writes are held
// here (this store's reads see them) and then stored together in one write of the entry.
//
// Every write first reads the entry again and changes only its own keys, so that another writer
// of the same entry keeps its other keys. Reads come from this store's own copy.
//
// Storage that never stops the game:
// - The entry is read through ParseJson with its depth limit. An entry that is not the game's saved
//   data (not JSON, not an object, nested too deep) is copied aside to "<entry>.damaged-<UTC time>"
//   and the store starts fresh; the copy is never deleted.
// - When the storage cannot be used at all (blocked, full, or the damaged entry cannot be copied
//   aside), or refuses a write later, the store keeps its values in memory from then on: every
//   write succeeds there (and is reported to the observer), nothing more reaches the storage, and
//   `onNotSaving` is called once with the reason so the player can be told that progress will not
//   be kept. The entry, whatever it holds, is then left as it was.
// - A storage that answers "inactive" (this copy of the game has stepped aside for another one)
//   refuses the write: it changes nothing, is logged, and the commit reports false.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyValueStore.h"

namespace vx {

/// Named text entries, as the page's localStorage offers them.
class TextEntries {
public:
    enum class Outcome {
        Stored,    // the write is in the storage
        Refused,   // the storage is off (blocked, a sandboxed page) or failed
        Full,      // no room left
        Inactive,  // the game is running elsewhere; this copy must not write
    };
    struct Result {
        Outcome outcome = Outcome::Stored;
        std::string reason;  // the storage's own words when not stored
    };

    virtual ~TextEntries() = default;
    /// Whether an entry can be written and read back now (a probe under a name of its own).
    virtual Result Probe() = 0;
    /// The entry's text, or nullopt when it is missing. `failed` is set when the read itself was
    /// refused (nullopt then too).
    virtual std::optional<std::string> Read(const std::string& name, bool* failed) = 0;
    virtual Result Write(const std::string& name, std::string_view text) = 0;
};

class EntryKeyValueStore final : public KeyValueStore {
public:
    /// Why the store keeps its values in memory only, as the player is told it.
    using NotSavingHandler = std::function<void(const std::string& reason)>;

    /// Opens the store kept in the entry `entryName` of `entries`. Never fails: on a storage that
    /// cannot be used it opens in memory (see above). `onNotSaving` may be empty.
    [[nodiscard]] static std::unique_ptr<EntryKeyValueStore> Open(std::unique_ptr<TextEntries> entries,
                                                                  std::string entryName,
                                                                  NotSavingHandler onNotSaving = {});

    /// True once the values are kept in memory only.
    bool InMemoryOnly() const { return m_inMemoryOnly; }
    /// Where a damaged entry was copied when the store opened ("" when it was not).
    const std::string& SetAsideEntry() const { return m_setAside; }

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

    /// The player is told this when the storage is turned off, and this when it is full.
    static constexpr const char* c_blockedNotice =
        "This browser does not let the game save here: your progress will not be kept after this visit.";
    static constexpr const char* c_fullNotice =
        "The browser's storage is full: your progress will not be kept after this visit.";

private:
    using Values = std::map<std::string, StoreValue, std::less<>>;
    /// A write or, without a value, a delete.
    struct Change {
        std::string key;
        std::optional<StoreValue> value;
    };

    EntryKeyValueStore(std::unique_ptr<TextEntries> entries, std::string entryName,
                       NotSavingHandler onNotSaving)
        : m_entries(std::move(entries)),
          m_entryName(std::move(entryName)),
          m_onNotSaving(std::move(onNotSaving)) {}
    void Load();
    void Apply(Change change);
    /// Stores `changes` over the entry's current content; false (logged) when they are not kept.
    bool Store(const std::vector<Change>& changes);
    void GoToMemory(TextEntries::Outcome why, const std::string& detail);

    std::unique_ptr<TextEntries> m_entries;
    std::string m_entryName;
    NotSavingHandler m_onNotSaving;
    bool m_inMemoryOnly = false;
    std::string m_setAside;
    Values m_values;  // what is stored, with the open transaction's changes on top
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
    Values m_beforeTransaction;
    std::vector<Change> m_pending;
};

}  // namespace vx
