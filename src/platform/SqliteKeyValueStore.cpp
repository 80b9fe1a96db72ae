/*
 * Stores typed values (32-bit integers, floats and texts) by key in one SQLite table, with commits
 * synced to disk. Opening checks the file before changing it, then sets the journal mode, creates
 * the table if needed and prepares four statements that later calls reuse. Typed getters go
 * through Get and typed setters through Write, which notifies at once or, inside a transaction,
 * queues the notification until the outermost commit. Transactions nest by a depth counter, and
 * one failed write or inner rollback makes the whole group roll back. Before changing data, the
 * store checks that its path still leads to the file it opened.
 */
#include "platform/SqliteKeyValueStore.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace vx {
namespace {

// Version of the table layout, kept in the file's user_version. 0 is a file we have not set up yet.
constexpr int c_schemaVersion = 1;

// These names are stored in the rows and repeated in the table's CHECK. With a different name
// here, existing rows of that kind would read as missing and new ones would be refused by the
// CHECK.
constexpr const char* c_kindInt = "int";
constexpr const char* c_kindFloat = "float";
constexpr const char* c_kindText = "text";

// Resets a statement and drops its bindings when the scope ends, whatever way it ends.
class StatementScope {
public:
    explicit StatementScope(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementScope() {
        // SQLite refuses new bindings on a statement that was stepped and not reset, and an
        // unfinished read would hold its lock on the database.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    // A copy would reset the statement a second time, possibly in the middle of its next use.
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

// Binds text by pointer and length. A null pointer would bind SQL NULL, so an empty view binds "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_STATIC means SQLite keeps the pointer without copying, so the text must outlive the
    // binding. Callers ensure this by declaring a StatementScope that clears the bindings before
    // the text goes away.
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

// Runs a statement without parameters, collecting the first column of every row.
// Returns the SQLite result code (SQLITE_OK on success).
int RunPragma(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(stmt);
    // SQLITE_DONE is the normal end of stepping, so it is turned into the SQLITE_OK that callers
    // test for.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    return joined;
}

}  // namespace

// Works from harmless to lasting: path checks, opening, reading checks, and only then the journal
// mode and the table. An early return after the connection exists destroys `store`, which closes
// it. `unusable` becomes true when the file's content is the reason for refusal; OpenOrStartFresh
// moves a file aside on that flag alone, so a passing failure such as a lock must go through
// `fail`.
std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const std::filesystem::path& file,
                                                               std::string* error, bool* unusable) {
    const std::string name = file.string();
    if (unusable) *unusable = false;
    auto fail = [&](const std::string& reason) -> std::unique_ptr<SqliteKeyValueStore> {
        if (error) *error = "cannot open the save file '" + name + "': " + reason;
        return nullptr;
    };
    // The file's content is the reason, not the system: SQLite says it is no database of its own.
    auto failUnusable = [&](const std::string& reason) -> std::unique_ptr<SqliteKeyValueStore> {
        if (unusable) *unusable = true;
        return fail(reason);
    };
    auto isDamage = [](sqlite3* handle) {
        // Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
        // 779 & 0xff is 11, SQLITE_CORRUPT.
        const int code = sqlite3_errcode(handle) & 0xff;
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    };

    if (file.empty()) return fail("no file name");
    std::error_code ec;
    const std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent path, and there is no folder to create.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot create its folder '" + folder.string() + "': " + ec.message());
    }
    if (std::filesystem::is_directory(file, ec)) return fail("it is a folder");
    // The file and its journals are opened only as themselves: a symbolic link in their place
    // would make or overwrite a database at its target (as root, anywhere).
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path own = file;
        // `+=` appends to the file name without a separator, so "a.db" becomes "a.db-wal", the
        // name SQLite itself uses.
        own += suffix;
        if (std::filesystem::is_symlink(own, ec))
            return fail(
                "'" + own.string() +
                "' is a symbolic link; the game does not follow links in its data folder (remove the link)");
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // The store owns the connection from here on, also on failure (its destructor closes it).
    std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(file, db));
    // `db` can be null when SQLite could not allocate the connection; the text then comes from the
    // code alone.
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    // Waits up to two seconds for another connection's lock before a call fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);

    // The first read of the file: a file that is not a database fails here without being written.
    // A damaged database is refused too; the player's file is never repaired or replaced here.
    std::vector<std::string> check;
    rc = RunPragma(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return isDamage(db) ? failUnusable(sqlite3_errmsg(db)) : fail(sqlite3_errmsg(db));
    // The check can run without error and still find damage. A healthy database answers with
    // exactly one row, "ok"; otherwise the rows describe the problems and go into the reason.
    if (check.size() != 1 || check[0] != "ok") return failUnusable("the database is damaged: " + Join(check));

    // Refuse a newer layout before anything (even the journal mode) is written.
    std::vector<std::string> version;
    rc = RunPragma(db, "PRAGMA user_version", &version);
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db));
    // A newly created file reports 0. So 0 leads to the table setup below, 1 skips it, and 2 or
    // more is refused.
    const int fileVersion = version.empty() ? 0 : std::atoi(version[0].c_str());
    if (fileVersion > c_schemaVersion) {
        return failUnusable("it was written by a newer version of the game (layout " +
                            std::to_string(fileVersion) + ", this build knows " +
                            std::to_string(c_schemaVersion) + ")");
    }
    std::vector<std::string> mode;
    rc = RunPragma(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db));
    if (mode.empty() || mode[0] != "wal") {
        // Some file systems cannot share the WAL index; a rollback journal with FULL syncs is as durable.
        spdlog::warn("save file '{}': WAL is unavailable (journal mode '{}'), using a rollback journal", name,
                     mode.empty() ? "" : mode[0]);
        rc = RunPragma(db, "PRAGMA journal_mode=DELETE", nullptr);
        if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db));
    }
    // In WAL mode, FULL syncs the log at each commit; with NORMAL, a power cut could lose the
    // latest commits.
    rc = RunPragma(db, "PRAGMA synchronous=FULL", nullptr);
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db));

    if (fileVersion < c_schemaVersion) {
        char* message = nullptr;
        // The table and its version number change in one transaction, so a crash leaves both or
        // neither. `value` has no declared type, so SQLite keeps integers, floats and texts as
        // they were bound, and it allows the NULL that stands for NaN.
        const std::string setup =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS kv("
            "  key TEXT PRIMARY KEY NOT NULL,"
            "  kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'text')),"
            "  value"
            ") WITHOUT ROWID;"
            "PRAGMA user_version=" +
            std::to_string(c_schemaVersion) + ";COMMIT;";
        rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string reason = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            // A statement that fails after BEGIN leaves the transaction open. The result is
            // ignored because there is nothing to roll back if BEGIN itself failed.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail("cannot create its table: " + reason);
        }
    }

    std::string prepareError;
    // Compiling the statements also tests the layout: a database that claims version 1 but has no
    // matching `kv` table fails here and counts as unusable.
    if (!store->Prepare(&prepareError)) return failUnusable(prepareError);
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) {
        // Device and inode together identify the opened file; FileStillThere compares the path
        // against them before each change.
        store->m_device = info.st_dev;
        store->m_inode = info.st_ino;
    }
    return store;
}

// Opens the save file, or moves it aside and starts a new one if its content cannot be used. For
// other failures, such as a missing permission, the file stays where it is and the caller gets
// null with the reason. The failed Open has already closed its connection by the time the file is
// renamed.
std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::OpenOrStartFresh(const std::filesystem::path& file,
                                                                           std::string* error) {
    std::string reason;
    bool unusable = false;
    if (auto store = Open(file, &reason, &unusable)) return store;
    if (!unusable) {
        if (error) *error = reason;
        return nullptr;
    }
    // Keep the player's file (and its journal, which belongs to it) under a name of its own.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::filesystem::path aside = file;
    aside += std::string(".damaged-") + stamp;
    // A second file set aside within the same second gets "-2", then "-3". The search is needed
    // because a POSIX rename replaces an existing target.
    for (int n = 2; std::filesystem::exists(aside); ++n) {
        aside = file;
        aside += std::string(".damaged-") + stamp + "-" + std::to_string(n);
    }
    std::error_code ec;
    // The main file moves first, so if that fails its journals are still beside it.
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        if (error)
            *error = reason + "; it could not be moved aside to '" + aside.string() + "': " + ec.message();
        return nullptr;
    }
    // SQLite finds a journal by the database's name plus the suffix, so the journals take the new
    // name as well. Left behind, they would sit where the fresh file's own journals belong.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::filesystem::path side = file;
        side += suffix;
        if (!std::filesystem::exists(side, ec)) continue;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        std::filesystem::rename(side, sideAside, ec);
    }
    std::filesystem::path shm = file;
    shm += "-shm";  // a cache of the journal's index that SQLite rebuilds; never worth keeping
    std::filesystem::remove(shm, ec);
    spdlog::error("{}; it was kept as '{}' and the game starts on a fresh save file '{}'", reason,
                  aside.string(), file.string());
    // Calls Open and not this function again, so a second failure goes to the caller instead of
    // repeating the move.
    return Open(file, error);
}

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path file, sqlite3* db)
    : m_file(std::move(file)), m_db(db) {
}

SqliteKeyValueStore::~SqliteKeyValueStore() {
    // A transaction still open here was never finished: none of it is kept.
    if (m_db && m_transactionDepth > 0 && sqlite3_get_autocommit(m_db) == 0) {
        spdlog::error("save file '{}': closed inside a transaction; its writes are dropped", m_file.string());
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // This must come before closing: sqlite3_close refuses with SQLITE_BUSY while prepared
    // statements remain. Finalizing null does nothing.
    for (sqlite3_stmt* stmt : {m_getStmt, m_hasStmt, m_setStmt, m_deleteStmt})
        sqlite3_finalize(stmt);
    // The last connection checkpoints the WAL into the file and removes it.
    if (m_db && sqlite3_close(m_db) != SQLITE_OK) {
        spdlog::error("save file '{}': closing failed: {}", m_file.string(), sqlite3_errmsg(m_db));
    }
}

// Compiles each statement into the member its entry points to and stops at the first failure.
// `error` must not be null.
bool SqliteKeyValueStore::Prepare(std::string* error) {
    struct Entry {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    // The insert replaces the kind together with the value, so a key can change from one type to
    // another and still have a single row.
    const Entry entries[] = {
        {&m_getStmt, "SELECT kind, value FROM kv WHERE key = ?1"},
        {&m_hasStmt, "SELECT 1 FROM kv WHERE key = ?1"},
        {&m_setStmt,
         "INSERT INTO kv(key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&m_deleteStmt, "DELETE FROM kv WHERE key = ?1"},
    };
    for (const Entry& entry : entries) {
        if (sqlite3_prepare_v3(m_db, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.stmt, nullptr) !=
            SQLITE_OK) {
            *error = std::string("its table is not the game's: ") + sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

// Asks only whether a row exists. A row whose value Get would reject as invalid still counts,
// while a read error is logged and gives false.
bool SqliteKeyValueStore::HasKey(std::string_view key) const {
    StatementScope scope(m_hasStmt);
    BindText(m_hasStmt, 1, key);
    const int rc = sqlite3_step(m_hasStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        spdlog::error("save file '{}': cannot read '{}': {}", m_file.string(), key, sqlite3_errmsg(m_db));
    }
    return false;
}

// Accepts a value only when its kind and SQLite's own storage type agree. A missing key gives
// nullopt silently; read errors and mismatches give it with a log entry.
std::optional<StoreValue> SqliteKeyValueStore::Get(std::string_view key) const {
    StatementScope scope(m_getStmt);
    BindText(m_getStmt, 1, key);
    const int rc = sqlite3_step(m_getStmt);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        spdlog::error("save file '{}': cannot read '{}': {}", m_file.string(), key, sqlite3_errmsg(m_db));
        return std::nullopt;
    }

    const unsigned char* kindText = sqlite3_column_text(m_getStmt, 0);
    // This view points into the statement's current row, which stays valid until `scope` resets
    // the statement at the end of the function.
    const std::string_view kind = kindText ? reinterpret_cast<const char*>(kindText) : "";
    const int type = sqlite3_column_type(m_getStmt, 1);
    if (kind == c_kindInt && type == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(m_getStmt, 1);
        // SQLite integers have 64 bits. A stored 2147483648 does not fit, so it falls through to
        // the warning below instead of wrapping.
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
            return StoreValue(static_cast<int32_t>(value));
        }
    } else if (kind == c_kindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        // A whole number under the float kind is accepted too: a stored 3 reads as 3.0.
        return StoreValue(static_cast<float>(sqlite3_column_double(m_getStmt, 1)));
    } else if (kind == c_kindFloat && type == SQLITE_NULL) {
        // The counterpart of Write, which stores NaN as NULL.
        return StoreValue(std::numeric_limits<float>::quiet_NaN());
    } else if (kind == c_kindText && type == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(m_getStmt, 1);
        // Asked after the text call, so the count is that of the UTF-8 form. Using it instead of a
        // terminator keeps zero bytes inside the text.
        const int bytes = sqlite3_column_bytes(m_getStmt, 1);
        return StoreValue(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)));
    }
    // Only a hand-edited file gets here.
    spdlog::warn("save file '{}': key '{}' holds a value that is not a valid '{}'; read as missing",
                 m_file.string(), key, kind);
    return std::nullopt;
}

std::optional<int32_t> SqliteKeyValueStore::GetInt(std::string_view key) const {
    std::optional<StoreValue> value = Get(key);
    if (!value || !std::holds_alternative<int32_t>(*value)) return std::nullopt;
    return std::get<int32_t>(*value);
}

// No conversion between kinds: a key stored as the integer 3 gives nullopt here, just as a float
// does in GetInt.
std::optional<float> SqliteKeyValueStore::GetFloat(std::string_view key) const {
    std::optional<StoreValue> value = Get(key);
    if (!value || !std::holds_alternative<float>(*value)) return std::nullopt;
    return std::get<float>(*value);
}

std::optional<std::string> SqliteKeyValueStore::GetString(std::string_view key) const {
    std::optional<StoreValue> value = Get(key);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::move(std::get<std::string>(*value));
}

void SqliteKeyValueStore::SetInt(std::string_view key, int32_t value) {
    Write(key, StoreValue(value));
}

void SqliteKeyValueStore::SetFloat(std::string_view key, float value) {
    Write(key, StoreValue(value));
}

void SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    Write(key, StoreValue(std::string(value)));
}

// Compares the path's present device and inode with those noted at opening. On POSIX systems a
// deleted file still accepts writes through an open handle, so SQLite alone would report success.
// The first mismatch is remembered: the error is logged once, and the store goes on refusing
// changes even if a file reappears at the path.
bool SqliteKeyValueStore::FileStillThere() {
    if (m_fileGone) return false;
    struct stat info {};
    if (::stat(m_file.c_str(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode) return true;
    m_fileGone = true;
    spdlog::error(
        "SAVED DATA LOST: the save file '{}' is gone from its folder (the data folder was deleted or moved "
        "while "
        "the game runs); nothing from now on is saved. Restart the game to start on a new save file.",
        m_file.string());
    return false;
}

// Stores one value with its kind, replacing the earlier one. Failures are logged rather than
// returned; inside a transaction they also set m_transactionFailed, so CommitTransaction returns
// false.
void SqliteKeyValueStore::Write(std::string_view key, const StoreValue& value) {
    // Written into a file nobody will open again, a write would only seem to be kept.
    if (!FileStillThere()) {
        if (m_transactionDepth > 0) m_transactionFailed = true;
        return;
    }
    int rc;
    {
        // The inner block resets the statement before NotifyWrite runs, so it is free again if the
        // notification leads to another write.
        StatementScope scope(m_setStmt);
        BindText(m_setStmt, 1, key);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            sqlite3_bind_text(m_setStmt, 2, c_kindInt, -1, SQLITE_STATIC);
            sqlite3_bind_int64(m_setStmt, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_text(m_setStmt, 2, c_kindFloat, -1, SQLITE_STATIC);
            if (std::isnan(*f)) {
                // SQLite has no NaN and would store NULL anyway; the kind column still says float,
                // which lets Get restore it.
                sqlite3_bind_null(m_setStmt, 3);
            } else {
                sqlite3_bind_double(m_setStmt, 3, static_cast<double>(*f));
            }
        } else {
            sqlite3_bind_text(m_setStmt, 2, c_kindText, -1, SQLITE_STATIC);
            BindText(m_setStmt, 3, std::get<std::string>(value));
        }
        // Autocommit: this step is the whole transaction, committed and synced when it returns.
        // Inside a transaction it is only part of the commit to come.
        rc = sqlite3_step(m_setStmt);
        if (rc != SQLITE_DONE) {
            spdlog::error("save file '{}': could not store '{}', the value is lost: {} (code {})",
                          m_file.string(), key, sqlite3_errmsg(m_db), rc);
            if (m_transactionDepth > 0) m_transactionFailed = true;
            return;
        }
    }
    if (m_transactionDepth > 0) {
        // Queued in the order written and reported after the outermost commit; a rollback drops
        // the queue.
        m_pendingWrites.emplace_back(std::string(key), value);
        return;
    }
    NotifyWrite(std::string(key), value);
}

// `what` completes the logged sentence "could not ...", so it is worded as an action.
bool SqliteKeyValueStore::Exec(const char* sql, const char* what) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return true;
    spdlog::error("save file '{}': could not {}: {} (code {})", m_file.string(), what,
                  message ? message : sqlite3_errstr(rc), rc);
    sqlite3_free(message);
    return false;
}

// Only the outermost call reaches SQLite; inner ones just count. Two begins and two commits take
// the depth through 1, 2, 1 and 0, and COMMIT runs at 0.
void SqliteKeyValueStore::BeginTransaction() {
    if (m_transactionDepth++ > 0) return;
    m_transactionFailed = false;
    m_pendingWrites.clear();
    // Without an open transaction every write below would commit on its own: mark it failed so
    // that the end reports it, though the writes themselves still land one by one.
    if (!Exec("BEGIN IMMEDIATE", "start a transaction")) m_transactionFailed = true;
}

// For an inner level, true means only that the level was closed. The outermost call's result tells
// whether the writes were kept.
bool SqliteKeyValueStore::CommitTransaction() {
    return EndTransaction(true);
}

// At an inner level nothing is undone yet, but the whole transaction is marked to roll back when
// the outermost level ends.
void SqliteKeyValueStore::RollbackTransaction() {
    EndTransaction(false);
}

// Closes one level, and at the last one commits or rolls back the whole group. The failure flag is
// set before the depth drops, so an inner rollback reaches the outermost end even if that end asks
// for a commit.
bool SqliteKeyValueStore::EndTransaction(bool commit) {
    if (m_transactionDepth == 0) {
        spdlog::error("save file '{}': a transaction was ended that was never begun", m_file.string());
        return false;
    }
    if (!commit) m_transactionFailed = true;
    if (--m_transactionDepth > 0) return true;

    // Taking the queue into a local keeps the loop below valid if a notification begins a new
    // transaction, which clears m_pendingWrites.
    std::vector<std::pair<std::string, StoreValue>> writes = std::move(m_pendingWrites);
    m_pendingWrites.clear();
    // SQLite can end a transaction by itself after serious errors such as a full disk, so its own
    // state decides whether a ROLLBACK is still needed.
    const bool inTransaction = sqlite3_get_autocommit(m_db) == 0;
    if (m_transactionFailed) {
        if (inTransaction) Exec("ROLLBACK", "roll back a transaction");
        return false;
    }
    if (!inTransaction) return false;
    if (!FileStillThere()) {
        Exec("ROLLBACK", "roll back a transaction");
        return false;
    }
    if (!Exec("COMMIT", "commit a transaction")) {
        // A COMMIT that fails because the database is busy leaves the transaction open, and the
        // next BEGIN would then fail inside it.
        if (sqlite3_get_autocommit(m_db) == 0) Exec("ROLLBACK", "roll back a transaction");
        return false;
    }
    // Notifying after the commit means a write that was rolled back is not announced.
    for (const auto& [key, value] : writes)
        NotifyWrite(key, value);
    return true;
}

// Deleting an absent key also ends in SQLITE_DONE, so it counts as success. Failures mark an open
// transaction as failed, as in Write.
void SqliteKeyValueStore::DeleteKey(std::string_view key) {
    if (!FileStillThere()) {
        if (m_transactionDepth > 0) m_transactionFailed = true;
        return;
    }
    StatementScope scope(m_deleteStmt);
    BindText(m_deleteStmt, 1, key);
    const int rc = sqlite3_step(m_deleteStmt);
    if (rc != SQLITE_DONE) {
        spdlog::error("save file '{}': could not delete '{}': {} (code {})", m_file.string(), key,
                      sqlite3_errmsg(m_db), rc);
        if (m_transactionDepth > 0) m_transactionFailed = true;
    }
}

// Runs the full check, which also compares indexes with their tables, something the quick check at
// opening leaves out. `result`, if given, receives "ok", the list of problems, or the error that
// stopped the check.
bool SqliteKeyValueStore::IntegrityCheck(std::string* result) const {
    std::vector<std::string> rows;
    const int rc = RunPragma(m_db, "PRAGMA integrity_check", &rows);
    if (rc != SQLITE_OK) {
        if (result) *result = sqlite3_errmsg(m_db);
        return false;
    }
    const std::string joined = Join(rows);
    if (result) *result = joined;
    return joined == "ok";
}

}  // namespace vx
