// The contract of KeyValueStore.h, run over every store the game ships: the desktop's SQLite file
// and the browser's single entry (here over entries in memory, as localStorage would hold them).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/EntryKeyValueStore.h"
#include "platform/ScratchFolder.h"
#include "platform/SqliteKeyValueStore.h"
#include "support/ErrorLogListener.h"
#include "support/MemoryEntries.h"

namespace vx {
namespace {

// Opens a store again and again over the same lasting storage (a reopen is a new visit).
class StoreMaker {
public:
    // Virtual because the fixture owns its maker through a pointer to this base.
    virtual ~StoreMaker() = default;
    virtual std::unique_ptr<KeyValueStore> Open() = 0;
};

class SqliteMaker final : public StoreMaker {
public:
    std::unique_ptr<KeyValueStore> Open() override {
        std::string error;
        // The file is the same at each call, so a later Open finds what an earlier store wrote.
        auto store = SqliteKeyValueStore::Open(m_folder.Path() / "save.db", &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

private:
    test_support::ScratchFolder m_folder;
};

class EntryMaker final : public StoreMaker {
public:
    // Each call wraps the one shelf in a new MemoryEntries: the store and its entries object are
    // replaced on a reopen, while the shelf with the written data stays with the maker.
    std::unique_ptr<KeyValueStore> Open() override {
        return EntryKeyValueStore::Open(std::make_unique<test_support::MemoryEntries>(m_shelf),
                                        "vostrelanix/save");
    }

private:
    std::shared_ptr<test_support::MemoryEntries::Shelf> m_shelf =
        std::make_shared<test_support::MemoryEntries::Shelf>();
};

using MakerFactory = std::unique_ptr<StoreMaker> (*)();

// Runs each test below once per factory in the suite's list. A test writes through Store(), reads
// the observed keys from m_heard and uses Reopen() to see what lasted.
class KeyValueStoreContract : public ::testing::TestWithParam<MakerFactory> {
protected:
    void SetUp() override {
        m_maker = GetParam()();
        m_store = m_maker->Open();
        // A fatal failure in SetUp keeps the test body from running, so Store() does not
        // dereference null there.
        ASSERT_NE(m_store, nullptr);
        m_store->SetWriteObserver(
            [this](const std::string& key, const StoreValue&) { m_heard.push_back(key); });
    }
    KeyValueStore& Store() { return *m_store; }
    // Closes the old store before opening the next, so the new one has to read from storage.
    // Afterwards m_store is null and Store() must not be called; the returned store has no
    // observer, so m_heard stays as it was.
    std::unique_ptr<KeyValueStore> Reopen() {
        m_store.reset();
        return m_maker->Open();
    }

    // Declared before m_store so that it is destroyed after it: the SQLite maker's folder is
    // removed only once the store in it is closed.
    std::unique_ptr<StoreMaker> m_maker;
    std::unique_ptr<KeyValueStore> m_store;
    std::vector<std::string> m_heard;
};

// Gives the bit pattern of a float, so that a comparison demands the identical value and also
// tells 0.0 from -0.0, which == does not.
uint32_t Bits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST_P(KeyValueStoreContract, EachKindReadsBackAndAnotherKindReadsAsMissing) {
    KeyValueStore& s = Store();
    EXPECT_FALSE(s.HasKey("Coins"));
    EXPECT_EQ(s.GetInt("Coins"), std::nullopt);
    // The smallest int32, written as a difference because 2147483648 does not fit an int and so
    // cannot simply be negated.
    s.SetInt("Coins", -2147483647 - 1);
    s.SetFloat("Volume", 0.1f);
    // The explicit length carries the text past its NUL; a store that handled it as a C string
    // would give back just "a".
    s.SetString("Name", std::string("a\0b \xc3\xa9", 5));
    EXPECT_EQ(s.GetInt("Coins"), -2147483647 - 1);
    EXPECT_EQ(Bits(*s.GetFloat("Volume")), Bits(0.1f));
    EXPECT_EQ(s.GetString("Name"), std::string("a\0b \xc3\xa9", 5));
    EXPECT_EQ(s.GetFloat("Coins"), std::nullopt);
    EXPECT_EQ(s.GetString("Coins"), std::nullopt);
    EXPECT_EQ(s.GetInt("Name"), std::nullopt);
    EXPECT_FALSE(s.HasKey("coins")) << "keys are case-sensitive";
    s.SetString("Coins", "many");  // a write may change the kind
    EXPECT_EQ(s.GetInt("Coins"), std::nullopt);
    EXPECT_EQ(s.GetString("Coins"), "many");
    s.DeleteKey("Coins");
    s.DeleteKey("Never");
    EXPECT_FALSE(s.HasKey("Coins"));
    // Four writes are heard in order, "Coins" twice because it was set as a number and then as
    // text. Neither DeleteKey adds an entry.
    EXPECT_EQ((std::vector<std::string>{"Coins", "Volume", "Name", "Coins"}), m_heard);
}

TEST_P(KeyValueStoreContract, EveryWriteLastsAcrossAReopen) {
    Store().SetInt("Level", 7);
    Store().SetFloat("Big", std::numeric_limits<float>::max());
    // An empty text is a stored value and must come back as "", not as missing.
    Store().SetString("Skin", "");
    Store().SetInt("Gone", 1);
    Store().DeleteKey("Gone");
    auto again = Reopen();
    EXPECT_EQ(again->GetInt("Level"), 7);
    EXPECT_EQ(again->GetFloat("Big"), std::numeric_limits<float>::max());
    EXPECT_EQ(again->GetString("Skin"), "");
    EXPECT_FALSE(again->HasKey("Gone"));
}

TEST_P(KeyValueStoreContract, TransactionIsSeenAtOnceHeardAndKeptOnlyAtItsCommit) {
    Store().SetInt("Coins", 10);
    m_heard.clear();
    {
        StoreTransaction purchase(&Store());
        Store().SetInt("Coins", 4);
        Store().SetInt("Owned", 3);
        EXPECT_EQ(Store().GetInt("Coins"), 4) << "reads inside see the writes";
        EXPECT_TRUE(m_heard.empty()) << "nothing is heard before the commit";
        {
            StoreTransaction inner(&Store());  // joins the outer one
            Store().SetInt("Skin", 1);
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(m_heard.empty());
        EXPECT_TRUE(purchase.Commit());
    }
    // The inner scope's "Skin" is heard with the others, in the order of the writes, once the
    // outermost Commit succeeds.
    EXPECT_EQ((std::vector<std::string>{"Coins", "Owned", "Skin"}), m_heard);
    auto again = Reopen();
    EXPECT_EQ(again->GetInt("Coins"), 4);
    EXPECT_EQ(again->GetInt("Owned"), 3);
    EXPECT_EQ(again->GetInt("Skin"), 1);
}

TEST_P(KeyValueStoreContract, RollbackAnywhereInsideDropsTheWholeTransaction) {
    Store().SetInt("Coins", 10);
    m_heard.clear();
    struct Case {
        const char* name;
        bool innerRollsBack;
    };
    // Both cases must end in the same state. In the first the inner scope commits and the outer
    // one is left without Commit; in the second the inner one is left and the outer Commit must
    // fail. Coins stays 10 after each, so the second case starts as the first did.
    for (const Case c : {Case{"outer left without commit", false}, Case{"inner rolled back", true}}) {
        SCOPED_TRACE(c.name);
        {
            StoreTransaction outer(&Store());
            Store().SetInt("Coins", 0);
            {
                StoreTransaction inner(&Store());
                Store().SetInt("Owned", 7);
                // The rollback has to undo a delete as well as the two writes: Coins goes from 10
                // to 0 to absent, and must be 10 again.
                Store().DeleteKey("Coins");
                if (!c.innerRollsBack) {
                    inner.Commit();
                }
            }
            if (c.innerRollsBack) {
                EXPECT_FALSE(outer.Commit()) << "the outer end rolls back";
            }
        }
        EXPECT_EQ(Store().GetInt("Coins"), 10);
        EXPECT_FALSE(Store().HasKey("Owned"));
    }
    EXPECT_TRUE(m_heard.empty());
    test_support::ExpectErrorLog("a transaction was ended that was never begun");
    // Both scopes have ended by now, so this also shows that the rollbacks left no transaction
    // open.
    EXPECT_FALSE(Store().CommitTransaction()) << "an end without a begin";
    auto again = Reopen();
    EXPECT_EQ(again->GetInt("Coins"), 10);
    EXPECT_FALSE(again->HasKey("Owned"));
}

TEST_P(KeyValueStoreContract, AnEmptyTransactionCommits) {
    StoreTransaction nothing(&Store());
    EXPECT_TRUE(nothing.Commit());
    // The scope's destructor still runs after this, so a repeated Commit must not end a second
    // transaction on the store.
    EXPECT_TRUE(nothing.Commit()) << "a second Commit gives the first result";
}

// The unary plus turns each lambda into the plain function pointer that MakerFactory is. The names
// below go by position, so a new or moved entry here needs a matching change there.
INSTANTIATE_TEST_SUITE_P(Stores, KeyValueStoreContract,
                         ::testing::Values(
                             +[]() -> std::unique_ptr<StoreMaker> { return std::make_unique<SqliteMaker>(); },
                             +[]() -> std::unique_ptr<StoreMaker> { return std::make_unique<EntryMaker>(); }),
                         [](const ::testing::TestParamInfo<MakerFactory>& info) {
                             return info.index == 0 ? std::string("Sqlite") : std::string("BrowserEntry");
                         });

}  // namespace
}  // namespace vx
