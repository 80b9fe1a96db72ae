// The browser's store beyond the common contract (KeyValueStoreContractTest): what it does when
// the page's storage is blocked, full, damaged, or shared with another tab.

#include "platform/EntryKeyValueStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MemoryEntries.h"
#include "support/SpdlogCapture.h"

namespace vx {
namespace {

using test_support::MemoryEntries;
// The name of the saved entry on a shelf. Each `Tab` opens this same name, so two tabs given one
// shelf share one save.
constexpr const char* c_entry = "vostrelanix/save";

// One visit to the page: a store together with the notices it gave its player. Several tabs may
// hold the same shelf. The notice callback captures `this`, so a `Tab` has to stay at the address
// where it was built.
struct Tab {
    explicit Tab(std::shared_ptr<MemoryEntries::Shelf> shelf)
        : store(EntryKeyValueStore::Open(std::make_unique<MemoryEntries>(std::move(shelf)), c_entry,
                                         [this](const std::string& text) { notices.push_back(text); })) {}
    // Declared before `store` because `Open` can already give a notice while the constructor runs,
    // and members are built in declaration order.
    std::vector<std::string> notices;
    std::unique_ptr<EntryKeyValueStore> store;
};

TEST(EntryKeyValueStoreTest, BlockedOrFullStoragePlaysInMemoryAndSaysSoOnce) {
    struct Case {
        const char* name;
        bool blocked, fullAtOpen, fullLater;
        const char* notice;
    };
    const Case cases[] = {
        {"blocked", true, false, false, EntryKeyValueStore::c_blockedNotice},
        {"full from the start", false, true, false, EntryKeyValueStore::c_fullNotice},
        {"full after a while", false, false, true, EntryKeyValueStore::c_fullNotice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::SpdlogCapture log;
        auto shelf = std::make_shared<MemoryEntries::Shelf>();
        // A save is already there, so the check at the end can tell an untouched entry from one
        // that was emptied or rewritten.
        shelf->entries[c_entry] = R"({"Coins":"i:5"})";
        shelf->blocked = c.blocked;
        shelf->full = c.fullAtOpen;
        Tab tab(shelf);
        std::vector<std::string> heard;
        tab.store->SetWriteObserver([&](const std::string& key, const StoreValue&) { heard.push_back(key); });
        // Only in this case does a write get through first. `Level` reaches the entry, and the
        // shelf fills up afterwards.
        if (c.fullLater) {
            EXPECT_EQ(tab.store->GetInt("Coins"), 5);
            tab.store->SetInt("Level", 2);
            shelf->full = true;
        }
        tab.store->SetInt("Coins", 9);
        {
            // A commit succeeds even though the storage refuses it, because the values live on in
            // memory. Compare the inactive tab further down, whose commit returns false.
            StoreTransaction purchase(tab.store.get());
            tab.store->SetInt("Skin", 2);
            EXPECT_TRUE(purchase.Commit()) << "the game goes on with its values in memory";
        }
        // One more write after the storage has already refused. A store that gave a notice per
        // failed write would now have given more than one.
        tab.store->SetInt("Coins", 10);
        EXPECT_TRUE(tab.store->InMemoryOnly());
        EXPECT_EQ(tab.store->GetInt("Coins"), 10);
        EXPECT_EQ(tab.store->GetInt("Skin"), 2);
        EXPECT_EQ(tab.notices, std::vector<std::string>{c.notice}) << "told once";
        // With `fullLater` the entry holds the early `Level` but neither `Coins` 9, `Skin` 2 nor
        // `Coins` 10. In the other cases it is the text put there at the start.
        EXPECT_EQ(shelf->entries[c_entry],
                  c.fullLater ? R"({"Coins":"i:5","Level":"i:2"})" : R"({"Coins":"i:5"})")
            << "what the storage held is left as it was";
        // The write observer keeps hearing writes that stay in memory; the last of them set
        // `Coins` to 10.
        EXPECT_EQ(heard.back(), "Coins");
        EXPECT_NE(log.Text().find("kept in memory only"), std::string::npos) << log.Text();
    }
}

TEST(EntryKeyValueStoreTest, EntryThatIsNotASaveIsSetAsideAndTheGameStartsFresh) {
    // The brackets balance, 100,000 of each, so the text is well-formed JSON and only its depth
    // can be the reason to refuse it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"an array", "[1,2,3]", "not an object"},
        {"nested too deep", deep, "nested deeper than"},
        {"not JSON", "{\"Coins\":", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::SpdlogCapture log;
        auto shelf = std::make_shared<MemoryEntries::Shelf>();
        shelf->entries[c_entry] = c.text;
        Tab tab(shelf);
        EXPECT_FALSE(tab.store->InMemoryOnly());
        EXPECT_TRUE(tab.notices.empty());
        const std::string aside = tab.store->SetAsideEntry();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It asserts because the name is used as a key on the next line.
        ASSERT_EQ(aside.rfind(std::string(c_entry) + ".damaged-", 0), 0u) << aside;
        EXPECT_EQ(shelf->entries[aside], c.text) << "the player's entry is kept whole";
        EXPECT_FALSE(tab.store->HasKey("Coins"));
        tab.store->SetInt("Coins", 3);
        // The new save holds just the new value: nothing of the damaged text is carried over.
        EXPECT_EQ(shelf->entries[c_entry], R"({"Coins":"i:3"})");
        EXPECT_NE(log.Text().find(c.why), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(aside), std::string::npos) << log.Text();

        Tab again(shelf);  // the next visit finds a good save and sets nothing more aside
        // An empty name means that this opening set nothing aside.
        EXPECT_EQ(again.store->SetAsideEntry(), "");
        EXPECT_EQ(again.store->GetInt("Coins"), 3);
    }
}

TEST(EntryKeyValueStoreTest, DamagedEntryThatCannotBeSetAsideIsLeftAloneAndTheGamePlaysInMemory) {
    auto shelf = std::make_shared<MemoryEntries::Shelf>();
    shelf->entries[c_entry] = "[1,2,3]";
    // Reads work, but nothing can be written: the copy cannot be made.
    struct ReadOnly final : TextEntries {
        std::shared_ptr<MemoryEntries::Shelf> shelf;
        // The probe does not report the full storage, so the refusal first shows when the store
        // tries to write its copy.
        Result Probe() override { return {}; }
        std::optional<std::string> Read(const std::string& name, bool* failed) override {
            // A temporary reader over the same shelf is made for each call; all the state is in
            // the shelf.
            return MemoryEntries(shelf).Read(name, failed);
        }
        Result Write(const std::string&, std::string_view) override {
            return {Outcome::Full, "QuotaExceededError"};
        }
    };
    auto entries = std::make_unique<ReadOnly>();
    // The shelf has to be set before the object is moved into `Open`, which reads the entry.
    entries->shelf = shelf;
    std::vector<std::string> notices;
    test_support::SpdlogCapture log;
    auto store = EntryKeyValueStore::Open(std::move(entries), c_entry,
                                          [&](const std::string& text) { notices.push_back(text); });
    // With no copy made, a later save would overwrite the only text the player has, so the store
    // stays off the entry altogether.
    EXPECT_TRUE(store->InMemoryOnly());
    EXPECT_EQ(notices.size(), 1u);
    store->SetInt("Coins", 1);
    EXPECT_EQ(store->GetInt("Coins"), 1);
    // A single entry shows that no partial copy was left behind either.
    EXPECT_EQ(shelf->entries.size(), 1u);
    EXPECT_EQ(shelf->entries[c_entry], "[1,2,3]");
}

TEST(EntryKeyValueStoreTest, UnreadableValuesAreSkippedAndKeptForTheirOwner) {
    auto shelf = std::make_shared<MemoryEntries::Shelf>();
    // `Coins` has a letter after its digits and `Odd` is a number where a text is expected. `Vol`
    // is readable: 3f800000 is the bit pattern of the float 1.0.
    shelf->entries[c_entry] = R"({"Coins":"i:12x","Level":"i:4","Odd":7,"Vol":"f:3f800000"})";
    test_support::SpdlogCapture log;
    Tab tab(shelf);
    // Bad single values do not make the whole entry damaged.
    EXPECT_EQ(tab.store->SetAsideEntry(), "");
    EXPECT_FALSE(tab.store->HasKey("Coins"));
    EXPECT_EQ(tab.store->GetInt("Level"), 4);
    EXPECT_EQ(tab.store->GetFloat("Vol"), 1.0f);
    tab.store->SetInt("Level", 5);
    // Setting `Level` rewrites the entry, and both unreadable values come back exactly as they
    // were, `Odd` still as a bare number.
    EXPECT_EQ(shelf->entries[c_entry], R"({"Coins":"i:12x","Level":"i:5","Odd":7,"Vol":"f:3f800000"})");
}

TEST(EntryKeyValueStoreTest, TwoWritersKeepEachOthersKeysAndAnInactiveOneWritesNothing) {
    auto shelf = std::make_shared<MemoryEntries::Shelf>();
    // Both tabs open before anything is saved, so the second has not seen `Level` when it writes
    // `Skin`. Writing only what it knew at opening would drop the first tab's key.
    Tab first(shelf), second(shelf);
    first.store->SetInt("Level", 3);
    second.store->SetString("Skin", "2");
    EXPECT_EQ(shelf->entries[c_entry], R"({"Level":"i:3","Skin":"s:2"})");

    // The first tab has stepped aside: its writes and commits are refused, nothing changes.
    shelf->inactive = true;
    test_support::SpdlogCapture log;
    first.store->SetInt("Level", 1);
    // Unlike a write to full storage, a refused write is not kept in memory: the value is still 3,
    // not 1.
    EXPECT_EQ(first.store->GetInt("Level"), 3);
    StoreTransaction t(first.store.get());
    first.store->SetInt("Coins", 99);
    EXPECT_FALSE(t.Commit());
    // The failed commit also takes back the value set inside the transaction.
    EXPECT_FALSE(first.store->HasKey("Coins"));
    EXPECT_FALSE(first.store->InMemoryOnly());
    EXPECT_TRUE(first.notices.empty());
    EXPECT_EQ(shelf->entries[c_entry], R"({"Level":"i:3","Skin":"s:2"})");
}

TEST(EntryKeyValueStoreTest, ValueTextsRoundTripAndBadTextsAreRefused) {
    // The text "i:3" looks like an encoded integer. It must come back as a string, so the kind is
    // decided by the first prefix alone.
    for (const StoreValue& v : {StoreValue(int32_t{-7}), StoreValue(0.5f), StoreValue(std::string("i:3"))})
        EXPECT_EQ(EntryKeyValueStore::Decode(EntryKeyValueStore::Encode(v)), v);
    // Among these, 99999999999 is above the 32-bit limit of 2147483647, and "3f80" has four hex
    // digits where a float takes eight.
    for (const char* bad : {"", "i", "i:", "i:1.5", "i:99999999999", "f:3f80", "f:zzzzzzzz", "x:1", "s"})
        EXPECT_EQ(EntryKeyValueStore::Decode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vx
