/*
 * Tests the typed getters and setters of the saved data against a real SQLite file. Each test gets
 * an empty folder and registers a store as the KeyValueStore service, which the SaveData calls
 * look up. Results are read back through the getters, straight from the store, or after reopening
 * the file, so that a wrong key, a wrong kind or a late write shows. The last test takes the
 * service away to see what happens without a store.
 */
#include "core/SaveData.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/Services.h"
#include "platform/SqliteKeyValueStore.h"
#include "support/SpdlogCapture.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Overload resolution of SetParam, checked at compile time.
template <class T>
concept CanSetParam = requires(T value) {
    // The call is only tested for being well-formed and is never run, so the build stops if an
    // overload goes missing or a new one makes the call ambiguous.
    SaveData::SetParam("k", value);
};
static_assert(CanSetParam<int>);
static_assert(CanSetParam<float>);
static_assert(CanSetParam<bool>);
static_assert(CanSetParam<const char*>);
static_assert(CanSetParam<std::string>);
static_assert(CanSetParam<std::string_view>);
static_assert(!CanSetParam<double>, "a double must not silently narrow to the stored float");

using LogCapture = test_support::SpdlogCapture;

// A real store in a fresh folder, registered as the run's KeyValueStore.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep runs side by side out of each other's folder; the wipe
        // below clears what an earlier run with the same id may have left.
        m_folder =
            fs::temp_directory_path() / ("vx_savedata_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(m_folder);
        OpenStore();
    }
    void TearDown() override {
        // The store goes first so that the database is closed before its files are deleted; the
        // error_code overload keeps a failed delete from throwing.
        Services::Remove<KeyValueStore>();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    void OpenStore() {
        std::string error;
        auto store = SqliteKeyValueStore::Open(File(), &error);
        ASSERT_NE(store, nullptr) << error;
        m_store = Services::Set<KeyValueStore>(std::move(store));
    }
    fs::path File() const { return m_folder / SqliteKeyValueStore::c_defaultFileName; }
    SqliteKeyValueStore& Store() { return *m_store; }

    fs::path m_folder;
    // Services owns the store. Once a test removes the service, Store() must not be used until
    // OpenStore has set this again.
    SqliteKeyValueStore* m_store = nullptr;
};

struct PropertyCase {
    const char* key;
    std::function<StoreValue()> read;
    StoreValue fresh;
};

// Rows are in the same order as the cases of the setter test, which pairs the two by index.
std::vector<PropertyCase> Properties() {
    return {
        {"Level", [] { return StoreValue(SaveData::Level()); }, StoreValue(1)},
        {"Skin", [] { return StoreValue(SaveData::Skin()); }, StoreValue(0)},
        {"coins", [] { return StoreValue(SaveData::Coins()); }, StoreValue(0)},
        {"ShopMask", [] { return StoreValue(SaveData::ShopMask()); }, StoreValue(std::string("1"))},
        {"jump_power", [] { return StoreValue(SaveData::JumpPower()); }, StoreValue(1.0f)},
        {"cam_pos", [] { return StoreValue(SaveData::CamPos()); }, StoreValue(2)},
        {"env_type", [] { return StoreValue(SaveData::EnvType()); }, StoreValue(0)},
    };
}

TEST_F(SaveDataTest, FreshStoreReadsTheTableDefaultsAndStaysEmpty) {
    for (const PropertyCase& property : Properties()) {
        SCOPED_TRACE(property.key);
        EXPECT_EQ(property.read(), property.fresh);
        // Reading must not write the default back into the store.
        EXPECT_FALSE(SaveData::HasParam(property.key));
    }
}

TEST_F(SaveDataTest, SettersWriteTheirKeyWithItsKind) {
    struct Case {
        const char* key;
        std::function<void()> write;
        StoreValue stored;
    };
    const Case cases[] = {
        {"Level", [] { SaveData::SetLevel(7); }, StoreValue(7)},
        {"Skin", [] { SaveData::SetSkin(3); }, StoreValue(3)},
        {"coins", [] { SaveData::SetCoins(250); }, StoreValue(250)},
        {"ShopMask", [] { SaveData::SetShopMask("1101"); }, StoreValue(std::string("1101"))},
        {"jump_power", [] { SaveData::SetJumpPower(1.3f); }, StoreValue(1.3f)},
        {"cam_pos", [] { SaveData::SetCamPos(9); }, StoreValue(9)},
        {"env_type", [] { SaveData::SetEnvType(2); }, StoreValue(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.write();
        // Read straight from the store, so that a getter and setter sharing a wrong key cannot
        // hide it.
        EXPECT_EQ(Store().Get(c.key), c.stored);
    }
    const std::vector<PropertyCase> properties = Properties();
    // Runs after all the writes, so a setter that overwrote another key shows up here. The cases
    // table needs at least as many rows as properties, or the index runs past its end.
    for (size_t i = 0; i < properties.size(); ++i) {
        SCOPED_TRACE(properties[i].key);
        EXPECT_EQ(properties[i].read(), cases[i].stored);
    }
}

TEST_F(SaveDataTest, AWriteIsOnDiskWhenTheSetterReturns) {
    SaveData::SetCoins(42);
    // A second connection (as a relaunch after a kill would be) sees it without any close or flush.
    std::string error;
    auto other = SqliteKeyValueStore::Open(File(), &error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_EQ(other->GetInt("coins"), 42);
}

TEST_F(SaveDataTest, ValuesSurviveARelaunch) {
    SaveData::SetLevel(5);
    SaveData::SetShopMask("11");
    SaveData::SetJumpPower(1.5f);
    // Dropping the service before OpenStore makes the values come from the file, which only SetUp
    // and TearDown wipe.
    Services::Remove<KeyValueStore>();
    OpenStore();
    EXPECT_EQ(SaveData::Level(), 5);
    EXPECT_EQ(SaveData::ShopMask(), "11");
    EXPECT_EQ(SaveData::JumpPower(), 1.5f);
}

TEST_F(SaveDataTest, ParamIncIntOnAMissingKeyStoresAndReturnsTheIncrement) {
    SaveData saveData;
    // A missing key counts as 0, so 15 is stored, and 15 - 5 then gives 10. An increment of 0
    // still creates its key.
    EXPECT_EQ(saveData.ParamIncInt("coins", 15), 15);
    EXPECT_EQ(Store().GetInt("coins"), 15);
    EXPECT_EQ(saveData.ParamIncInt("coins", -5), 10);
    EXPECT_EQ(SaveData::Coins(), 10);
    EXPECT_EQ(saveData.ParamIncInt("fresh", 0), 0);
    EXPECT_TRUE(SaveData::HasParam("fresh"));
}

TEST_F(SaveDataTest, ParamIncIntWrapsLikeA32BitInteger) {
    SaveData saveData;
    SaveData::SetParam("n", std::numeric_limits<int>::max());
    // Signed overflow is undefined in C++, so a plain int addition would not guarantee this wrap
    // from 2147483647 to -2147483648.
    EXPECT_EQ(saveData.ParamIncInt("n", 1), std::numeric_limits<int>::min());
}

TEST_F(SaveDataTest, GetParamWithADefaultCreatesNoKey) {
    EXPECT_EQ(SaveData::GetParamInt("missing", 17), 17);
    EXPECT_EQ(SaveData::GetParamFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(SaveData::GetParamStr("missing", "dflt"), "dflt");
    EXPECT_FALSE(SaveData::HasParam("missing"));
}

TEST_F(SaveDataTest, GenericSettersStoreEachKind) {
    SaveData::SetParam("i", 3);
    SaveData::SetParam("f", 2.5f);
    // Without an overload for it a literal would go to bool, because C++ prefers the built-in
    // pointer-to-bool conversion over building a string or string_view.
    SaveData::SetParam("s", "text");  // a literal takes the text overload
    SaveData::SetParam("t", std::string("more"));
    SaveData::SetParam("flag", true);  // flags are the integers 1 and 0
    EXPECT_EQ(Store().Get("i"), StoreValue(3));
    EXPECT_EQ(Store().Get("f"), StoreValue(2.5f));
    EXPECT_EQ(Store().Get("s"), StoreValue(std::string("text")));
    EXPECT_EQ(Store().Get("t"), StoreValue(std::string("more")));
    EXPECT_EQ(Store().Get("flag"), StoreValue(1));
    EXPECT_EQ(SaveData::GetParamInt("i", 0), 3);
    EXPECT_EQ(SaveData::GetParamFloat("f", 0.0f), 2.5f);
    EXPECT_EQ(SaveData::GetParamStr("s", ""), "text");
}

TEST_F(SaveDataTest, AReadOfAnotherKindGivesTheDefault) {
    // Kinds are not converted: 2.5 under Level reads as 1, not 2, the number 101 does not become a
    // mask, and the text 1.5 is not parsed.
    SaveData::SetParam("Level", 2.5f);
    EXPECT_EQ(SaveData::Level(), 1);
    SaveData::SetParam("ShopMask", 101);
    EXPECT_EQ(SaveData::ShopMask(), "1");
    SaveData::SetParam("jump_power", "1.5");
    EXPECT_EQ(SaveData::JumpPower(), 1.0f);
    EXPECT_EQ(SaveData::GetParamStr("Level", "x"), "x");
}

TEST_F(SaveDataTest, WritesAreReportedToTheStoreObserver) {
    std::vector<std::pair<std::string, StoreValue>> saves;
    // The observer refers to the local saves, so nothing may be written once the test body has
    // ended.
    Store().SetWriteObserver(
        [&](const std::string& key, const StoreValue& value) { saves.emplace_back(key, value); });
    SaveData::SetLevel(2);
    SaveData::SetJumpPower(1.1f);
    (void)SaveData::Coins();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0], std::make_pair(std::string("Level"), StoreValue(2)));
    EXPECT_EQ(saves[1], std::make_pair(std::string("jump_power"), StoreValue(1.1f)));
}

TEST_F(SaveDataTest, WithoutAStoreReadsGiveDefaultsAndWritesAreDroppedWithOneWarning) {
    Services::Remove<KeyValueStore>();
    LogCapture log;
    for (const PropertyCase& property : Properties())
        EXPECT_EQ(property.read(), property.fresh) << property.key;
    EXPECT_FALSE(SaveData::HasParam("Level"));
    EXPECT_EQ(SaveData::GetParamInt("x", 4), 4);
    EXPECT_TRUE(log.Lines().empty());  // reads are quiet

    SaveData::SetCoins(5);
    SaveData::SetLevel(3);
    SaveData saveData;
    // The absent value counts as 0, so 0 + 2 is returned even though nothing is kept and Coins()
    // still reads 0.
    EXPECT_EQ(saveData.ParamIncInt("coins", 2), 2);
    EXPECT_EQ(SaveData::Coins(), 0);
    const std::vector<std::string> lines = log.Lines();
    // Three writes were dropped, but the warning comes once and names the first key.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "warning: SaveData: no key-value store is registered; writes are not saved (first: 'coins')");

    // Once a store is back, writes go through; losing it again warns again.
    OpenStore();
    SaveData::SetCoins(6);
    EXPECT_EQ(SaveData::Coins(), 6);
    Services::Remove<KeyValueStore>();
    SaveData::SetSkin(1);
    // The earlier warning is still in the list, so 2 means exactly one more, for the skin write.
    EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
}  // namespace vx
