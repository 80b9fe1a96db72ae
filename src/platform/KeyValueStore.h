#pragma once
// The device's persistent key-value store: case-sensitive text keys, each holding one value of
// one of three kinds (32-bit integer, 32-bit float, text).
//
// Durability: every Set* and Delete* is one committed, synced transaction before it returns, so
// an acknowledged write survives a crash or a kill of the process at any later moment.
// Reads never write. A read of a missing key, or of a key holding another kind, gives nullopt.
// Main thread only.
//
// Transactions: one player action that writes several keys (a purchase: coins, owned mask, worn
// skin) is one commit. Between BeginTransaction() and CommitTransaction() the writes are visible to
// this store's reads at once but reach the disk together at the commit; a crash or kill before it
// leaves none of them, after it all of them. RollbackTransaction() drops them. Transactions nest:
// inner Begin/Commit pairs join the outermost one, and a rollback (or a failed write) anywhere
// inside makes the outermost end roll back. The write observer hears of the writes only once they
// are committed. Use `StoreTransaction` below rather than the calls themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vx {

/// A stored value with its kind.
using StoreValue = std::variant<int32_t, float, std::string>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::optional<int32_t> GetInt(std::string_view key) const = 0;
    virtual std::optional<float> GetFloat(std::string_view key) const = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    virtual std::optional<StoreValue> Get(std::string_view key) const = 0;

    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    /// Opens a transaction (or joins the one already open).
    virtual void BeginTransaction() = 0;
    /// Ends the innermost Begin. At the outermost end, makes every write since the Begin durable in
    /// one commit and returns whether it did; false when the commit failed or the transaction was
    /// rolled back (nothing was written then). Inner ends return true.
    virtual bool CommitTransaction() = 0;
    /// Ends the innermost Begin and makes the whole transaction roll back at its outermost end.
    virtual void RollbackTransaction() = 0;

    /// Called after every write that reached the disk (the trace records saves through it).
    using WriteObserver = std::function<void(const std::string& key, const StoreValue& value)>;
    void SetWriteObserver(WriteObserver observer) { m_observer = std::move(observer); }

protected:
    void NotifyWrite(const std::string& key, const StoreValue& value) const {
        if (m_observer) m_observer(key, value);
    }

private:
    WriteObserver m_observer;
};

/// One logical operation on the store: begins a transaction on construction and commits it with
/// Commit() or, when the scope is left without Commit() (an exception), rolls it back. A null store
/// is allowed (every call then does nothing), as game code may run without one.
class StoreTransaction {
public:
    explicit StoreTransaction(KeyValueStore* store) : m_store(store) {
        if (m_store) m_store->BeginTransaction();
    }
    ~StoreTransaction() {
        if (m_store && !m_done) m_store->RollbackTransaction();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    /// Commits (see KeyValueStore::CommitTransaction). Further calls return the first result.
    bool Commit() {
        if (!m_done) {
            m_done = true;
            m_committed = m_store ? m_store->CommitTransaction() : true;
        }
        return m_committed;
    }

private:
    KeyValueStore* m_store;
    bool m_done = false;
    bool m_committed = false;
};

}  // namespace vx
