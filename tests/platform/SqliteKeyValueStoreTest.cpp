/*
 * Tests the SQLite store against real files: how it opens or refuses a file, how values of each
 * kind come back, when the observer hears of a write, and what failures leave behind. Most tests
 * make a TempFolder, open a store in it with OpenOrFail and look at the result through the store,
 * a second connection or the raw bytes. The last test runs a separate writer program, kills it
 * over and over and checks that each write it had reported is in the file. It relies on POSIX
 * processes and pipes.
 */
#include "platform/SqliteKeyValueStore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/SpdlogCapture.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    // The process id keeps parallel runs apart, and the suite and test names keep tests apart. It
    // has to be built inside a running test, as there is no current test info elsewhere, and just
    // once per test: a second one would get the same path and wipe the first.
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::temp_directory_path() / ("vx_store_" + std::to_string(::getpid()) + "_" +
                                              info->test_suite_name() + "_" + info->name());
        // Clears what an earlier process with the same id may have left, so that the test starts
        // from an empty folder.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

using LogCapture = test_support::SpdlogCapture;

// Reads the raw bytes, for comparing a file before and after. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> FolderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<SqliteKeyValueStore> OpenOrFail(const fs::path& file) {
    std::string error;
    auto store = SqliteKeyValueStore::Open(file, &error);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. It marks the test
    // as failed but goes on, so callers that use the store afterwards check for null themselves.
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// Returns the first column of the first row as text, so numbers come back as digits. No row and a
// NULL both give an empty string.
std::string QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string result;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        // Copied here because SQLite's pointer is no longer valid once the statement is finalized.
        result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return result;
}

// Runs SQL on the file through a connection of its own (not the store's).
void ExecOnFile(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which the foreign table test uses to make a database
    // that the store did not set up.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

TEST(SqliteKeyValueStoreTest, OpenCreatesTheFolderAndTheFile) {
    TempFolder folder;
    // Neither "a" nor "b" exists yet, so Open has to create more than one level.
    const fs::path file = folder.Path() / "a" / "b" / SqliteKeyValueStore::c_defaultFileName;
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(store->File(), file);
    EXPECT_STREQ(SqliteKeyValueStore::c_defaultFileName, "save.db");
}

TEST(SqliteKeyValueStoreTest, RunsInWalModeWithFullSync) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    // Asked through the store's own connection, because the synchronous setting belongs to a
    // connection and is not kept in the file; another connection would report its own.
    EXPECT_EQ(QueryText(store->NativeHandle(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryText(store->NativeHandle(), "PRAGMA synchronous"), "2");  // FULL
}

TEST(SqliteKeyValueStoreTest, FreshStoreHasNoKeys) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    // The empty string is included as an ordinary key that happens to be absent.
    for (const char* key : {"Level", "coins", "", "ShopMask"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store->HasKey(key));
        EXPECT_EQ(store->GetInt(key), std::nullopt);
        EXPECT_EQ(store->GetFloat(key), std::nullopt);
        EXPECT_EQ(store->GetString(key), std::nullopt);
        EXPECT_EQ(store->Get(key), std::nullopt);
    }
    std::string result;
    EXPECT_TRUE(store->IntegrityCheck(&result));
    EXPECT_EQ(result, "ok");
}

TEST(SqliteKeyValueStoreTest, IntegersRoundTrip) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    // The two limits would show a value that is narrowed or changes its sign on the way through
    // SQLite's 64-bit integers.
    for (int32_t value :
         {0, 1, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(value);
        store->SetInt("i", value);
        EXPECT_EQ(store->GetInt("i"), value);
        EXPECT_EQ(store->Get("i"), StoreValue(value));
    }
}

TEST(SqliteKeyValueStoreTest, FloatsRoundTripBitForBit) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    // Covers both zeros, the largest and the smallest magnitudes, a denormal and the infinities,
    // along with values such as 0.1f that have no exact binary form.
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           1.5f,
                           0.1f,
                           -123.456f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float value : cases) {
        SCOPED_TRACE(value);
        store->SetFloat("f", value);
        std::optional<float> read = store->GetFloat("f");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, value);
        // 0.0 == -0.0 holds, so the comparison above would miss a lost sign.
        EXPECT_EQ(std::signbit(*read), std::signbit(value));
    }
    // Kept out of the table because NaN is unequal to itself. SQLite turns a NaN bound as a number
    // into NULL, so this also shows that the value is not lost that way.
    store->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(store->GetFloat("f").has_value());
    EXPECT_TRUE(std::isnan(*store->GetFloat("f")));
}

TEST(SqliteKeyValueStoreTest, TextsRoundTripByteForByte) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    // "1" and "10110" must stay text although they look like numbers. The explicit length 10 keeps
    // the NUL and the six characters after it.
    const std::string cases[] = {"",
                                 "1",
                                 "10110",
                                 "Mittwoch, 5. März 2025",
                                 "日本語",
                                 std::string("nul\0inside", 10),
                                 std::string(100000, 'x')};
    for (const std::string& value : cases) {
        SCOPED_TRACE(value.substr(0, 20));
        store->SetString("s", value);
        EXPECT_EQ(store->GetString("s"), value);
    }
}

TEST(SqliteKeyValueStoreTest, ReadOfAnotherKindIsMissing) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    // The same seven in three kinds, so a read that converted between them would find a plausible
    // value instead of nothing.
    store->SetInt("i", 7);
    store->SetFloat("f", 7.0f);
    store->SetString("s", "7");

    EXPECT_EQ(store->GetFloat("i"), std::nullopt);
    EXPECT_EQ(store->GetString("i"), std::nullopt);
    EXPECT_EQ(store->GetInt("f"), std::nullopt);
    EXPECT_EQ(store->GetString("f"), std::nullopt);
    EXPECT_EQ(store->GetInt("s"), std::nullopt);
    EXPECT_EQ(store->GetFloat("s"), std::nullopt);
    for (const char* key : {"i", "f", "s"})
        EXPECT_TRUE(store->HasKey(key)) << key;

    // A write of another kind replaces the kind too.
    store->SetString("i", "now text");
    EXPECT_EQ(store->GetInt("i"), std::nullopt);
    EXPECT_EQ(store->GetString("i"), "now text");
}

TEST(SqliteKeyValueStoreTest, KeysAreCaseSensitiveAndTakenLiterally) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    store->SetInt("Level", 3);
    EXPECT_FALSE(store->HasKey("level"));
    EXPECT_FALSE(store->HasKey("LEVEL"));
    store->SetInt("level", 9);
    EXPECT_EQ(store->GetInt("Level"), 3);
    EXPECT_EQ(store->GetInt("level"), 9);

    // Holds a quote and SQL of its own. Stored as plain data it reads back unchanged, and "Level"
    // can still be read below; pasted into a statement it would end the literal.
    const std::string hostile = "x'); DROP TABLE kv; --";
    store->SetString(hostile, hostile);
    EXPECT_EQ(store->GetString(hostile), hostile);
    EXPECT_EQ(store->GetInt("Level"), 3);
    store->SetInt("", 5);
    EXPECT_EQ(store->GetInt(""), 5);
}

TEST(SqliteKeyValueStoreTest, ReadsNeverWrite) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    int writes = 0;
    store->SetWriteObserver([&](const std::string&, const StoreValue&) { ++writes; });
    // total_changes counts the rows this connection has changed since it was opened. Comparing it
    // before and after also catches a row that was added and removed again, which the row count
    // would miss.
    const std::string changesBefore = QueryText(store->NativeHandle(), "SELECT total_changes()");
    (void)store->GetInt("missing");
    (void)store->GetString("missing");
    (void)store->HasKey("missing");
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(QueryText(store->NativeHandle(), "SELECT count(*) FROM kv"), "0");
    EXPECT_EQ(QueryText(store->NativeHandle(), "SELECT total_changes()"), changesBefore);
    EXPECT_EQ(writes, 0);
}

TEST(SqliteKeyValueStoreTest, ObserverHearsOfAWriteOnlyOnceItIsCommitted) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    std::vector<std::pair<std::string, StoreValue>> heard;
    store->SetWriteObserver([&](const std::string& key, const StoreValue& value) {
        heard.emplace_back(key, value);
        // Another connection already sees the value: the transaction is committed.
        std::string error;
        // Opened inside the callback, at the moment the store reports the write: a report made
        // before the commit would find the old value or none here.
        auto other = SqliteKeyValueStore::Open(file, &error);
        ASSERT_NE(other, nullptr) << error;
        EXPECT_EQ(other->Get(key), value);
    });
    store->SetInt("coins", 12);
    store->SetFloat("jump_power", 1.25f);
    store->SetString("ShopMask", "110");
    store->DeleteKey("coins");  // not a stored value: not heard

    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_pair(std::string("coins"), StoreValue(12)));
    EXPECT_EQ(heard[1], std::make_pair(std::string("jump_power"), StoreValue(1.25f)));
    EXPECT_EQ(heard[2], std::make_pair(std::string("ShopMask"), StoreValue(std::string("110"))));
}

TEST(SqliteKeyValueStoreTest, TransactionCommitsAllItsWritesAtOnce) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    auto store = OpenOrFail(file);
    // A second connection on the same file stands for everyone outside the transaction.
    auto other = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    ASSERT_NE(other, nullptr);
    store->SetInt("coins", 100);
    std::vector<std::string> heard;
    store->SetWriteObserver([&](const std::string& key, const StoreValue&) { heard.push_back(key); });
    {
        StoreTransaction outer(store.get());
        store->SetInt("coins", 40);
        {
            StoreTransaction inner(store.get());
            store->SetString("ShopMask", "11");
            EXPECT_TRUE(inner.Commit());
        }
        store->SetInt("Skin", 1);
        // Seen by this connection at once, by nobody else and not by the observer until the commit.
        EXPECT_EQ(store->GetInt("coins"), 40);
        // In WAL mode a reader is not held up by the open write transaction; it sees the last
        // committed state, so 100 and not 40.
        EXPECT_EQ(other->GetInt("coins"), 100);
        EXPECT_FALSE(other->HasKey("ShopMask"));
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(outer.Commit());
    }
    // The observer gets the writes in the order they were made, the inner scope's between the
    // outer one's, and all of them after the outermost commit.
    EXPECT_EQ(heard, (std::vector<std::string>{"coins", "ShopMask", "Skin"}));
    EXPECT_EQ(other->GetInt("coins"), 40);
    EXPECT_EQ(other->GetString("ShopMask"), "11");
    EXPECT_EQ(other->GetInt("Skin"), 1);
}

TEST(SqliteKeyValueStoreTest, TransactionLeftWithoutCommitKeepsNothing) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    store->SetInt("coins", 100);
    int heard = 0;
    store->SetWriteObserver([&](const std::string&, const StoreValue&) { ++heard; });
    {
        StoreTransaction outer(store.get());
        store->SetInt("coins", 40);
        {
            // An inner scope that fails spoils the whole operation, though the outer one commits.
            StoreTransaction inner(store.get());
            store->SetString("ShopMask", "11");
        }
        // The inner scope was left without Commit, so nothing can be kept any more and the outer
        // Commit has to say so.
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(store->GetInt("coins"), 100);
    EXPECT_FALSE(store->HasKey("ShopMask"));
    // Writes after it commit on their own again.
    store->SetInt("coins", 7);
    // Read through a new connection, which sees committed data alone: a transaction still open
    // after the rollback would hide the 7.
    EXPECT_EQ(OpenOrFail(file)->GetInt("coins"), 7);
}

TEST(SqliteKeyValueStoreTest, WriteWaitsForAnotherConnectionsTransaction) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    auto first = OpenOrFail(file);
    auto second = OpenOrFail(file);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Called directly, without a StoreTransaction, because the transaction has to be ended from
    // the other thread.
    first->BeginTransaction();
    first->SetInt("coins", 1);
    // The first connection holds the write lock for a moment; the second one's write waits for it
    // instead of failing at once with "database is locked".
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(first->CommitTransaction());
    });
    // SetInt returns nothing, so the log is where a failed write would show. The capture has to be
    // in place before the write.
    LogCapture log;
    second->SetInt("Level", 2);
    // Joined before the checks, so that the first store is no longer in use by the thread and its
    // commit is complete when the file is read.
    holder.join();
    EXPECT_EQ(log.Text().find("error:"), std::string::npos) << log.Text();
    EXPECT_EQ(OpenOrFail(file)->GetInt("Level"), 2);
    EXPECT_EQ(OpenOrFail(file)->GetInt("coins"), 1);
}

TEST(SqliteKeyValueStoreTest, DeleteKeyRemovesTheKey) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    store->DeleteKey("a");
    EXPECT_FALSE(store->HasKey("a"));
    // Deleting an absent key is allowed and must not create it.
    store->DeleteKey("never there");
    EXPECT_FALSE(store->HasKey("never there"));
}

TEST(SqliteKeyValueStoreTest, ReopenKeepsEveryValue) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    {
        auto store = OpenOrFail(file);
        ASSERT_NE(store, nullptr);
        store->SetInt("Level", 4);
        store->SetFloat("jump_power", 1.5f);
        store->SetString("ShopMask", "1001");
        store->SetInt("coins", 10);
        // The second write to "coins" replaces the first, so 30 and not 10 must come back. The end
        // of this block closes the store before the file is opened again.
        store->SetInt("coins", 30);
    }
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Level"), 4);
    EXPECT_EQ(store->GetFloat("jump_power"), 1.5f);
    EXPECT_EQ(store->GetString("ShopMask"), "1001");
    EXPECT_EQ(store->GetInt("coins"), 30);
    EXPECT_TRUE(store->IntegrityCheck(nullptr));
}

TEST(SqliteKeyValueStoreTest, FileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    std::string garbage = "<plist>this is a preferences file, not a database</plist>\n";
    // Doubles the 58 bytes eight times, to 14848, so the file is several pages long and cannot be
    // refused merely for being too short.
    while (garbage.size() < 8192)
        garbage += garbage;
    WriteFile(file, garbage);
    // Taken before Open, so that a journal, a backup or a renamed copy left beside the file would
    // show in the comparison below.
    const auto listing = FolderListing(folder.Path());

    std::string error;
    auto store = SqliteKeyValueStore::Open(file, &error);
    EXPECT_EQ(store, nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), garbage);
    EXPECT_EQ(FolderListing(folder.Path()), listing);
}

TEST(SqliteKeyValueStoreTest, DamagedDatabaseIsRefusedAndLeftAlone) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    {
        auto store = OpenOrFail(file);
        ASSERT_NE(store, nullptr);
        // 200 texts of 300 bytes are 60,000 bytes, which spreads the table over well more than the
        // four pages asked for below.
        for (int i = 0; i < 200; ++i)
            store->SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
    }
    // The block above has closed the store. Closing the last connection moves the WAL's contents
    // into the main file, so these bytes hold the whole database.
    std::string bytes = ReadFile(file);
    const size_t pageSize = 4096;
    ASSERT_GT(bytes.size(), 4 * pageSize);
    // Scribble over the second page (a b-tree page of the table), keeping the file header.
    for (size_t i = pageSize; i < 2 * pageSize; ++i)
        bytes[i] = static_cast<char>(0xA5);
    WriteFile(file, bytes);
    const auto listing = FolderListing(folder.Path());

    std::string error;
    auto store = SqliteKeyValueStore::Open(file, &error);
    EXPECT_EQ(store, nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    // The refused file must keep its bytes, damage included, so that whatever can still be
    // recovered from it is not overwritten.
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(FolderListing(folder.Path()), listing);
}

TEST(SqliteKeyValueStoreTest, DatabaseOfNewerLayoutIsRefused) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    { ASSERT_NE(OpenOrFail(file), nullptr); }
    // The file was made by the store itself just before, so its version number is the one thing
    // that can make Open refuse it.
    ExecOnFile(file, "PRAGMA user_version = 99");
    std::string error;
    EXPECT_EQ(SqliteKeyValueStore::Open(file, &error), nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST(SqliteKeyValueStoreTest, ForeignTableIsRefused) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    // The table has the expected name but other columns, and the version is set as well, so Open
    // has to look at more than the name and the number.
    ExecOnFile(file, "CREATE TABLE kv(a, b); PRAGMA user_version = 1");
    std::string error;
    EXPECT_EQ(SqliteKeyValueStore::Open(file, &error), nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

TEST(SqliteKeyValueStoreTest, FolderThatCannotBeCreatedIsReported) {
    TempFolder folder;
    // A plain file stands where a folder is needed, so "data" cannot be created below it, whatever
    // rights the test runs with.
    WriteFile(folder.Path() / "plain_file", "x");
    const fs::path file = folder.Path() / "plain_file" / "data" / "save.db";
    std::string error;
    EXPECT_EQ(SqliteKeyValueStore::Open(file, &error), nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;

    const fs::path isFolder = folder.Path() / "a_folder";
    fs::create_directories(isFolder);
    // Here the path exists but is a folder, so the failure comes from opening it and not from
    // creating its parent.
    EXPECT_EQ(SqliteKeyValueStore::Open(isFolder, &error), nullptr);
    EXPECT_NE(error.find(isFolder.string()), std::string::npos) << error;
}

TEST(SqliteKeyValueStoreTest, FailedWriteIsLoggedAndChangesNothing) {
    TempFolder folder;
    auto store = OpenOrFail(folder.Path() / "save.db");
    ASSERT_NE(store, nullptr);
    store->SetString("ShopMask", "1");
    int writes = 0;
    store->SetWriteObserver([&](const std::string&, const StoreValue&) { ++writes; });

    // A full disk: the file may not grow past its current size.
    const std::string pages = QueryText(store->NativeHandle(), "PRAGMA page_count");
    const std::string limit = "PRAGMA max_page_count = " + pages;
    // Set on the store's own connection, since SQLite keeps this limit per connection and not in
    // the file. A write that needs a new page now fails as on a full disk.
    ASSERT_EQ(sqlite3_exec(store->NativeHandle(), limit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    // One write replaces a key and the next adds one, both far too large for the existing pages.
    // The old value "1" must survive the first, and the second must leave no key behind.
    store->SetString("ShopMask", std::string(200000, '1'));
    store->SetString("new_key", std::string(200000, 'x'));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(store->GetString("ShopMask"), "1");
    EXPECT_FALSE(store->HasKey("new_key"));
    const std::string text = log.Text();
    EXPECT_NE(text.find("error: save file '" + store->File().string() + "': could not store 'ShopMask'"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("could not store 'new_key'"), std::string::npos) << text;

    // Small writes that fit still work afterwards.
    store->SetInt("coins", 3);
    EXPECT_EQ(store->GetInt("coins"), 3);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(store->IntegrityCheck(nullptr));
}

// The data folder deleted while the game runs: the writes after it went into a file nobody would
// open again, reported as kept. Now the first one says so, once and loudly, and none is kept.
TEST(SqliteKeyValueStoreTest, AStoreWhoseFileIsGoneSaysSoOnceAndKeepsNothingMore) {
    TempFolder folder;
    // A folder below the temporary one, so that the test can remove it whole and create it again
    // later.
    const fs::path data = folder.Path() / "data";
    auto store = OpenOrFail(data / "save.db");
    ASSERT_NE(store, nullptr);
    store->SetInt("coins", 5);
    int writes = 0;
    store->SetWriteObserver([&](const std::string&, const StoreValue&) { ++writes; });

    // On POSIX systems an open file can be removed and still be written through its open
    // descriptor, so SQLite's own calls need not fail; the store has to notice that the path no
    // longer leads to its file.
    fs::remove_all(data);
    LogCapture log;
    for (int i = 0; i < 34; ++i)
        store->SetInt("coins", 6 + i);
    // The loss must be reported on the transaction path too, where Commit gives the caller a
    // result, unlike SetInt.
    store->BeginTransaction();
    store->SetInt("Skin", 1);
    EXPECT_FALSE(store->CommitTransaction()) << "a commit into the lost file is no commit";
    store->DeleteKey("coins");
    EXPECT_EQ(writes, 0) << "nothing is reported as saved";
    const std::string text = log.Text();
    // Includes the file's path, so the test also checks that the message names the lost file.
    const std::string loud =
        "SAVED DATA LOST: the save file '" + store->File().string() + "' is gone from its folder";
    const size_t first = text.find(loud);
    EXPECT_NE(first, std::string::npos) << text;
    // Searching on from one past the first match finds a second message if any of the writes above
    // repeated it.
    EXPECT_EQ(text.find(loud, first + 1), std::string::npos) << "said once";

    // A file put back in its place is another file: the store does not take it for its own.
    fs::create_directories(data);
    std::ofstream(data / "save.db") << "";
    store->SetInt("coins", 1);
    EXPECT_EQ(writes, 0);
}

// ---- Crash test: kill a writer at random moments, then check every acknowledged write. ----

struct Child {
    // Stays -1 when the pipe cannot be made, and fork gives -1 on failure too, so the caller's
    // single test for a positive id covers both.
    pid_t pid = -1;
    int out = -1;  // read end of the child's stdout
};

// Starts the writer program with its stdout on a pipe and returns its id and the read end. The
// caller owns both: it has to close the descriptor and wait for the process.
Child SpawnWriter(const fs::path& file, int run) {
    int fds[2];
    // O_CLOEXEC closes both pipe ends in the new program. The copy that dup2 puts on stdout does
    // not inherit the flag, so it is the one write end the child keeps.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    // Both strings are built before the fork, so the child has nothing to allocate between fork
    // and exec.
    const std::string fileArg = file.string();
    const std::string runArg = std::to_string(run);
    const pid_t pid = ::fork();
    // If exec fails, the child leaves through _exit, which runs none of the test program's exit
    // handlers; the status 127 then shows up as a writer that ended by itself.
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::execl(VX_PROGRAM_vx_store_writer, VX_PROGRAM_vx_store_writer, fileArg.c_str(), runArg.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its write end by now. If it kept that open, reading would not reach
    // the end of the output after the child's death.
    return {pid, fds[0]};
}

// Appends what the child printed until `deadline` (or its stdout closes). Stops early once `until`
// appears in the output, when given. Returns false at end of output.
bool ReadUntil(int fd, std::string* out, std::chrono::steady_clock::time_point deadline,
               const char* until = nullptr) {
    char buffer[65536];
    for (;;) {
        // Looked for before the clock is read, so text that arrived in the last moment still
        // counts. True alone does not tell a match from a timeout, so callers look into the output
        // themselves.
        if (until && out->find(until) != std::string::npos) return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return true;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // ppoll takes its timeout in nanoseconds, split into whole seconds and the rest:
        // 1,500,000,000 ns becomes 1 s and 500,000,000 ns. Waits of a few microseconds, as the
        // crash test uses, would be lost in poll's milliseconds.
        timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p{fd, POLLIN, 0};
        const int ready = ::ppoll(&p, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        // Nothing came in time, so the loop goes round and the deadline check ends it.
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the write end is closed and all output has been read; other read errors
        // are treated in the same way.
        if (n <= 0) return false;
        out->append(buffer, static_cast<size_t>(n));
    }
}

// Each run starts the writer on the same file, kills it at a random moment, turns its printed
// lines into expected values and reopens the store to compare. The file is kept from run to run,
// so damage left by one kill would also meet the later ones.
TEST(SqliteKeyValueStoreCrashTest, EveryAcknowledgedWriteSurvivesAKill) {
    TempFolder folder;
    const fs::path file = folder.Path() / "save.db";
    // New for each execution and shown with any failure, so the random choices can be repeated.
    // The exact moment of a kill still depends on the machine.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    constexpr int c_runs = 30;
    // Collects the keys of all runs. Each run checks its own, and the end of the test checks the
    // whole map again.
    std::map<std::string, StoreValue> acknowledged;
    std::optional<int32_t> counter;  // the counter's value after the previous run
    size_t totalAcks = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int run = 1; run <= c_runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Child child = SpawnWriter(file, run);
        ASSERT_GT(child.pid, 0) << "fork failed";

        std::string output;
        const auto spawned = std::chrono::steady_clock::now();
        // Runs 4, 8 and so on up to 28 are killed within 30 ms of their start, whether or not
        // "ready" has been printed.
        if (run % 4 == 0) {
            // Kill anywhere from start-up through opening (and recovering) the store to writing.
            ReadUntil(child.out, &output, spawned + std::chrono::microseconds(rng() % 30000));
        } else {
            ReadUntil(child.out, &output, spawned + std::chrono::seconds(10), "ready\n");
            ASSERT_NE(output.find("ready\n"), std::string::npos) << "the writer did not start";
            // Let a random number of writes be acknowledged, then kill a little later, so the
            // kill lands in the middle of a write however fast or slow the disk is.
            const size_t wanted = 1 + rng() % 40;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The "ready" line has a newline as well, hence the one extra: for 5 acknowledged
            // writes there must be 6 newlines. The deadline keeps a stuck writer from blocking the
            // test.
            while (std::count(output.begin(), output.end(), '\n') < static_cast<long>(wanted + 1) &&
                   std::chrono::steady_clock::now() < deadline) {
                // Read in slices of 5 ms because, without a text to wait for, ReadUntil returns
                // only at its deadline or at the end of the output; the count is checked between
                // slices.
                if (!ReadUntil(child.out, &output,
                               std::chrono::steady_clock::now() + std::chrono::milliseconds(5)))
                    break;
            }
            ReadUntil(child.out, &output,
                      std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 3000));
        }
        ::kill(child.pid, SIGKILL);
        // Lines printed before the kill may still be in the pipe. They are acknowledgements too,
        // so the pipe is read to its end before it is closed.
        ReadUntil(child.out, &output, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        ::close(child.out);
        int status = 0;
        // Besides giving the status, this makes sure the writer is gone before the store is opened
        // below.
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        // Anything but death by SIGKILL means that the writer stopped on its own, and then the run
        // would not have tested a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself, status " << status << "; output:\n"
            << output.substr(0, 2000);

        // Only complete lines count (a line cut by the kill is not an acknowledgement we rely on).
        const std::string prefix = "r" + std::to_string(run) + "_";
        std::optional<long> lastCounter;
        // Cuts after the last newline: "ready\nk 1\nf" becomes "ready\nk 1\n". With no newline at
        // all, npos + 1 wraps to 0 and nothing is left.
        std::istringstream lines(output.substr(0, output.rfind('\n') + 1));
        std::string line;
        while (std::getline(lines, line)) {
            if (line == "ready") continue;
            char what = 0;
            long n = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "%c %ld", &what, &n), 2) << line;
            const std::string suffix = std::to_string(n);
            // The letter and number name the key and the value the writer must have stored. In run
            // 3, "k 7" stands for r3_k7 = 7, "f 7" for r3_f7 = 7.25 and "s 7" for r3_s7 = "text
            // 7". This has to match the writer program.
            switch (what) {
                case 'k':
                    acknowledged[prefix + "k" + suffix] = StoreValue(static_cast<int32_t>(n));
                    break;
                case 'f':
                    acknowledged[prefix + "f" + suffix] = StoreValue(static_cast<float>(n) + 0.25f);
                    break;
                case 's':
                    acknowledged[prefix + "s" + suffix] = StoreValue("text " + suffix);
                    break;
                case 'c':
                    lastCounter = n;
                    break;
                default:
                    FAIL() << "unexpected line " << line;
            }
            ++totalAcks;
        }

        // Opened without any repair by the test, so recovery after the kill is left to Open. It is
        // closed again at the end of the run, before the next writer starts.
        auto store = OpenOrFail(file);
        ASSERT_NE(store, nullptr);
        std::string integrity;
        EXPECT_TRUE(store->IntegrityCheck(&integrity)) << integrity;
        for (const auto& [key, value] : acknowledged) {
            // The underscore in the prefix matters: "r1_" does not match the keys of run 10, which
            // begin with "r10_".
            if (key.rfind(prefix, 0) == 0) {
                ASSERT_EQ(store->Get(key), value) << key;
            }
        }
        // The counter holds the last acknowledged value or the one written when the kill came.
        const std::optional<int32_t> now = store->GetInt("counter");
        // Gives each run a range of its own, so a value left from an earlier run cannot pass for a
        // new one. In run 3, after "c 17", the counter must be 3000017 or 3000018; the latter was
        // committed but not yet reported.
        const int32_t base = run * 1000000;
        if (lastCounter) {
            ASSERT_TRUE(now == base + *lastCounter || now == base + *lastCounter + 1)
                << "counter " << now.value_or(-1) << ", last acknowledged " << base + *lastCounter;
        } else {
            // No counter line arrived, so the kill came before the first one was reported: the
            // value is still the previous run's, or already this run's base.
            ASSERT_TRUE(now == counter || now == base) << "counter " << now.value_or(-1);
        }
        counter = now;
    }

    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    std::string integrity;
    EXPECT_TRUE(store->IntegrityCheck(&integrity)) << integrity;
    // Goes through the keys of all the runs, to show that later kills and recoveries did not take
    // away what earlier runs had stored.
    for (const auto& [key, value] : acknowledged)
        ASSERT_EQ(store->Get(key), value) << key;
    // The kills must have come in the middle of writing, not only before it.
    EXPECT_GT(totalAcks, 100u);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("crash test: %d runs, %zu acknowledged writes, %.2f s\n", c_runs, totalAcks, seconds);
}

}  // namespace
}  // namespace vx
