#pragma once
// The key-value store of the desktop and headless builds: one SQLite file in the data folder.
//
// Layout: a single table `kv(key TEXT PRIMARY KEY, kind TEXT, value)`, kind being "int", "float"
// or "text". Keys compare byte for byte (case-sensitive). Floats are kept as SQLite REALs, which
// hold every 32-bit float exactly (a NaN, which SQLite cannot keep as a REAL, is kept as NULL and
// reads back as a quiet NaN).
//
// Durability: the file runs in WAL mode with synchronous=FULL (rollback journal with FULL where
// WAL is unavailable). Outside a transaction every Set*/DeleteKey is a single statement in
// autocommit mode, that is one transaction that is committed and synced before the call returns;
// the write observer is told only after that. A write that fails (disk full, I/O error, read-only file) is
// logged with the file, the key and SQLite's message, changes nothing and is not reported to the observer;
// the game goes on. Reads never write.
//
// A store whose file is gone from its folder (the data folder deleted or moved while the game
// runs, the file replaced) saves nothing more: the first write that finds it so logs one loud
// error, and every write from then on fails as on a broken disk (a transaction's end returns
// false, the observer hears nothing), instead of being reported as kept in a file nobody will open.
//
// A file that is not a database, or a database that fails SQLite's quick check, is refused by Open
// with an error naming the file; the file is left exactly as it was (it is the player's progress).
// The game opens its store with OpenOrStartFresh, which keeps such a file aside and starts anew.
//
// Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vx {

class SqliteKeyValueStore final : public KeyValueStore {
public:
    /// The file name of the store in the data folder.
    static constexpr const char* c_defaultFileName = "save.db";

    /// Opens the store in `file`, creating its folder and the file when they are missing.
    /// On failure returns null and, when `error` is given, a one-line reason that names the file.
    /// `unusable`, when given, is set when the file itself is the reason (not a database, damaged,
    /// or of a newer layout), as opposed to the folder or the system.
    [[nodiscard]] static std::unique_ptr<SqliteKeyValueStore> Open(const std::filesystem::path& file,
                                                                   std::string* error,
                                                                   bool* unusable = nullptr);

    /// Opens the store as Open does; when the file itself is unusable, it is renamed aside to
    /// "<name>.damaged-<UTC time>" (kept, never deleted), an error naming both files is logged,
    /// and a fresh store is opened in its place. Null with `error` only when even that fails.
    [[nodiscard]] static std::unique_ptr<SqliteKeyValueStore> OpenOrStartFresh(
        const std::filesystem::path& file, std::string* error);

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::optional<int32_t> GetInt(std::string_view key) const override;
    std::optional<float> GetFloat(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    std::optional<StoreValue> Get(std::string_view key) const override;

    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    /// Removes the key (nothing happens when it is missing). Not reported to the write observer,
    /// which records stored values.
    void DeleteKey(std::string_view key) override;

    /// BEGIN IMMEDIATE at the outermost Begin (so another connection's write waits for the commit);
    /// COMMIT, synced, at the outermost end. A write that fails inside makes the end roll back.
    void BeginTransaction() override;
    bool CommitTransaction() override;
    void RollbackTransaction() override;

    /// Runs `PRAGMA integrity_check`. True when SQLite answers "ok"; `result` gets the answer (its
    /// lines joined by "\n") or the error.
    bool IntegrityCheck(std::string* result) const;

    /// The file this store was opened on.
    const std::filesystem::path& File() const { return m_file; }

    /// The SQLite connection, for tests and diagnostics only (e.g. to provoke a full disk with
    /// `PRAGMA max_page_count`).
    sqlite3* NativeHandle() const { return m_db; }

private:
    SqliteKeyValueStore(std::filesystem::path file, sqlite3* db);

    bool Prepare(std::string* error);
    void Write(std::string_view key, const StoreValue& value);
    bool Exec(const char* sql, const char* what);
    bool EndTransaction(bool commit);
    /// Whether the file opened is still the one at its path; says so once, loudly, when not.
    bool FileStillThere();

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_getStmt = nullptr;
    sqlite3_stmt* m_hasStmt = nullptr;
    sqlite3_stmt* m_setStmt = nullptr;
    sqlite3_stmt* m_deleteStmt = nullptr;

    // The file as opened, to notice it gone or replaced.
    unsigned long long m_device = 0, m_inode = 0;
    bool m_fileGone = false;
    // Open Begin calls; 0 is autocommit.
    int m_transactionDepth = 0;
    // Set by a rollback or a failed write inside the open transaction.
    bool m_transactionFailed = false;
    // Writes of the open transaction, told to the observer once it is committed.
    std::vector<std::pair<std::string, StoreValue>> m_pendingWrites;
};

}  // namespace vx
