// The skin shop over the shipped shop layout: prices from the remote settings, buying and
// wearing skins through the slots' buttons, the owned-skins mask as stored, the free-coins video,
// and what each showing and hiding does.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/SaveData.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "services/AdsNetwork.h"
#include "services/ScriptedVideoAds.h"
#include "support/ContentFolder.h"
#include "support/ErrorLogListener.h"
#include "support/FailingVfs.h"
#include "support/GameServices.h"
#include "ui/BuyItemButton.h"
#include "ui/MenuShop.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::CopyShippedFolder;
using test_support::EventNameRecorder;
using test_support::InstallClocks;
using test_support::InstallRemoteValues;
using test_support::InstallSavedData;
using test_support::ScratchFolder;
using test_support::WriteJson;

// The position in this list is the skin's number and its slot in the shop: tomato is 1, ninja is
// 7. The level below has eight skin objects to match, so a skin added here needs one there too.
constexpr const char* c_skinFiles[] = {"player_classic", "player_tomato", "player_mint",   "player_robot",
                                       "player_knight",  "player_astro",  "player_cowboy", "player_ninja"};

// A level scene with the skin catalogue, an event system and the shipped shop layout, over a
// real store, the remote values given, the scripted advert service and a recorder of events.
class ShopRun {
public:
    // Only prepares files and services; the app is made in Start(). Between the two a test can
    // write saved data, which the shop then finds at its first showing.
    ShopRun(Json remote, bool shopActive) {
        const auto content = m_folder.Path() / "content";
        for (const char* folder : {"templates/ui", "figures/skins", "ui", "sounds"})
            CopyShippedFolder(content, folder);
        Json skins = Json::array();
        // One file serves as the large picture, the small picture and the button frame. The name
        // is what follows the seven characters of "player_", so "player_tomato" becomes "tomato".
        for (const char* file : c_skinFiles)
            skins.push_back({{"skinPicture", std::string("figures/skins/") + file + ".json"},
                             {"skinPictureSmall", std::string("figures/skins/") + file + ".json"},
                             {"skinButtonFrame", std::string("figures/skins/") + file + ".json"},
                             {"skinName", std::string(file).substr(7)}});
        WriteJson(content / "scenes" / "index.json", Json{{"scenes", {"Level.json"}}});
        Json level = Json::parse(R"({"objects": [
            {"name": "Assets", "components": [{"type": "AssetContainer"}]},
            {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
            {"name": "Player", "components": [{"type": "PlayerController",
                                               "m_skins": ["Skins/S0", "Skins/S1", "Skins/S2", "Skins/S3",
                                                           "Skins/S4", "Skins/S5", "Skins/S6", "Skins/S7"]}]},
            {"name": "Skins", "children": [{"name": "S0"}, {"name": "S1"}, {"name": "S2"}, {"name": "S3"},
                                           {"name": "S4"}, {"name": "S5"}, {"name": "S6"}, {"name": "S7"}]},
            {"name": "Shop", "template": "templates/ui/Shop.json"}]})");
        // The objects are reached by position: 0 is Assets and 4 is Shop. Putting another object
        // between them in the text above would send the skins or the active flag to the wrong one.
        level["objects"][0]["components"][0]["buttonSkins"] = skins;
        level["objects"][4]["active"] = shopActive;
        WriteJson(content / "scenes" / "Level.json", level);

        // Drops whatever services are installed before this run's own store, clocks and remote
        // values go in.
        Services::Clear();
        InstallSavedData(DataDir());
        InstallClocks(DataDir());
        // With no values given the file is not written, and the shop falls back on its defaults: a
        // first price of 100, a step of 20 and a reward of 10.
        if (!remote.empty()) WriteJson(m_folder.Path() / "remote.json", remote);
        InstallRemoteValues(DataDir(), m_folder.Path() / "remote.json");
        Services::Set<EngineAnalyticsSink>(std::make_unique<EventNameRecorder>(events));
    }
    // The app goes first, while the services it runs on are still installed. The services are
    // cleared in the body and not left for later, so the event recorder and the store are dropped
    // while `events` and the scratch folder still exist.
    ~ShopRun() {
        LogCapture::StopRecording();
        m_app.reset();
        Services::Clear();
    }

    void Start() {
        AppConfig config;
        config.contentDir = m_folder.Path() / "content";
        config.dataDir = DataDir();
        config.frameTime = 0.02;
        m_app = std::make_unique<App>(config);
        // The scripted adverts need the app object, and the scene needs the adverts, so they are
        // installed between making the app and starting it.
        ads = InstallScriptedAds(*m_app);
        AdsNetwork::InitAds();
        ASSERT_TRUE(m_app->Start());
        // Recording begins once the app has started, so the lines logged while starting are not
        // among those a test counts.
        LogCapture::StartRecording();
        Frames(1);
    }
    // A frame is a fiftieth of a second: 5 frames are 0.1 s, 100 frames are 2 s. The waits in the
    // tests are counted this way.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_app->Frame(0.02);
    }

    MenuShop& shop() {
        MenuShop* shop = nullptr;
        for (const auto& root : m_app->world().roots())  // the shop may be hidden
            if (root->name() == "Shop") shop = root->GetComponent<MenuShop>();
        EXPECT_TRUE(shop) << "no shop in the scene";
        return *shop;
    }
    // Slots count from 0, like the skins. at() throws on a number outside the list instead of
    // reading past its end.
    BuyItemButton& slot(int n) { return *shop().m_bntItems.at(static_cast<size_t>(n)).itemButton; }
    // Goes through the slot's Button as a finger would, and fails the test if the button does not
    // take the press.
    void Tap(int n) { EXPECT_TRUE(slot(n).GetComponent<Button>()->Press()); }
    GameObject& Under(const std::string& path) {
        Transform* t = shop().transform().Find(path);
        EXPECT_TRUE(t) << "no " << path << " under the shop";
        return t ? t->gameObject() : shop().gameObject();
    }
    /// The player's skin object `n`.
    GameObject& SkinObject(int n) {
        for (const auto& root : m_app->world().roots())
            if (root->name() == "Skins") return *root->children().at(static_cast<size_t>(n));
        // A missing Skins object is recorded as a failure, and the shop's own object is returned
        // so that the caller still has a valid reference.
        ADD_FAILURE() << "no skins";
        return shop().gameObject();
    }
    /// The stored mask text, or "(none)" when the key was never written.
    std::string StoredMask() const {
        // The key is asked for first, so that a mask never written can be told from one written. A
        // refused purchase must leave the key unwritten.
        return SaveData::HasParam("ShopMask") ? SaveData::ShopMask() : std::string("(none)");
    }

    std::filesystem::path DataDir() const { return m_folder.Path() / "data"; }

    // Event names in the order sent. The recorder installed by the constructor fills this list,
    // and a test may clear it to look at one stretch of play.
    std::vector<std::string> events;
    // Null until Start() has run. Tests queue the outcome of the next video here before they press
    // the button.
    ScriptedVideoAds* ads = nullptr;

private:
    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
};

std::string Label(const Ref<Text>& text) {
    // A missing label gives a text of its own, so a comparison fails with a readable message and
    // no null reference is followed.
    return text ? text->text() : std::string("(no label)");
}
bool Shown(const Ref<Image>& image) {
    // Looks at the image component's own switch. The overload for objects looks at the object's
    // active flag instead, because the slots hide some parts one way and some the other.
    return image && image->enabled();
}
bool Shown(const Ref<GameObject>& object) {
    return object && object->activeSelf();
}
// The lock's colour tells whether the balance covers the price: m_enanledColor if it does,
// m_disabledColor if it does not.
Color LockTint(const BuyItemButton& b) {
    return b.m_lockIcon->GetComponent<Image>()->color();
}

TEST(ShopTest, FreshInstallOwnsAndWearsSkinZeroAndPricesTheRestFromDefaults) {
    ShopRun run(Json::object(), true);
    run.Start();

    // Nothing was saved, yet slot 0 counts as owned and worn, so a new player has a skin to wear.
    const BuyItemButton& first = run.slot(0);
    EXPECT_TRUE(first.m_isOpened);
    EXPECT_TRUE(first.m_isButtonSelected);
    EXPECT_TRUE(Shown(first.m_selectedFrame));
    EXPECT_FALSE(Shown(first.m_buttonLockedFrame));
    EXPECT_FALSE(Shown(first.m_lockIcon));
    EXPECT_FALSE(Shown(first.m_priceObj));

    // The price is the number beside the coin picture: 100, then 20 more a slot.
    const char* prices[] = {"", "100", "120", "140", "160", "180", "200", "220"};
    // Starts at 1 because slot 0 is owned and shows no price; its entry in the list is a filler.
    // Slot n costs 100 + 20 * (n - 1), which makes 220 for slot 7.
    for (int n = 1; n < 8; ++n) {
        SCOPED_TRACE("slot " + std::to_string(n));
        const BuyItemButton& b = run.slot(n);
        EXPECT_EQ(b.m_itemNum, n);
        EXPECT_FALSE(b.m_isOpened);
        EXPECT_FALSE(b.m_isButtonSelected);
        EXPECT_EQ(Label(b.m_txtPrice), prices[n]);
        EXPECT_TRUE(Shown(b.m_buttonLockedFrame));
        EXPECT_TRUE(Shown(b.m_lockIcon));
        EXPECT_TRUE(Shown(b.m_priceObj));
        EXPECT_FALSE(Shown(b.m_selectedFrame));
        EXPECT_EQ(LockTint(b), b.m_disabledColor) << "a balance of 0 covers no price";
        // 30 degrees is the resting pose of a skin that is not worn. Taking a skin off has to
        // bring its picture back to this angle.
        EXPECT_NEAR(b.m_itemRoot->transform().localEulerAngles().y, 30.0f, 1e-3f);
    }
    EXPECT_EQ(Label(run.shop().m_txtCoinsAmount), "0");
    EXPECT_EQ(Label(run.shop().m_txtFreeCoins), "10");

    // Names and pictures come from the catalogue; a skin file becomes a figure in its colours.
    const BuyItemButton& tomato = run.slot(1);
    EXPECT_EQ(Label(tomato.m_txtItemName), "tomato");
    const Image* picture = tomato.m_imgItem->GetComponent<Image>();
    ASSERT_TRUE(picture && picture->sprite());
    EXPECT_EQ(tomato.m_imgItem->GetComponent<RectTransform>()->sizeDelta(), Vec2(80, 120));
    const auto& tex = *picture->sprite()->texture;
    // Four bytes a pixel, rows one after another: this is row 66, column 40. For a texture 80 wide
    // the offset is (66 * 80 + 40) * 4 = 21280. The width is read from the texture, so a wider one
    // still gives the same pixel.
    const uint8_t* body = &tex.pixels()[(static_cast<size_t>(66) * tex.width() + 40) * 4];
    // The bytes are compared as ints so that a mismatch prints as numbers and not as characters.
    EXPECT_EQ((std::vector<int>{body[0], body[1], body[2]}), (std::vector<int>{0xd8, 0x4a, 0x3a}))
        << "the body of the tomato figure takes the skin's colour";
    ASSERT_TRUE(tomato.m_buttonFrame && tomato.m_buttonFrame->sprite());

    // The worn skin's picture turns a degree a frame.
    const float before = first.m_itemRoot->transform().localEulerAngles().y;
    run.Frames(10);
    EXPECT_NEAR(first.m_itemRoot->transform().localEulerAngles().y - before, 10.0f, 1e-2f);
}

// One row: the saved data before the tap, the slot tapped, and what is expected after it. `bought`
// is kept apart from `skinAfter` because tapping an owned skin wears it without a purchase.
struct BuyCase {
    const char* name;
    int coins;
    const char* storedMask;  // null: nothing stored
    int tap;
    int coinsAfter;
    // One character a slot, 1 for owned. A saved mask has the full eight characters, even if a
    // shorter one was stored before.
    const char* maskAfter;
    int skinAfter;
    bool bought;
};

TEST(ShopTest, TappingASlotBuysWhatTheBalanceCoversAndWearsWhatIsOwned) {
    // Slot 2 costs 120, so 150 leaves 30; slot 3 costs 140 and takes the balance to exactly 0. The
    // stored "11" is filled up with zeros before slot 3 is added, giving "11010000". In "1x1" the
    // x reads as not owned, and wearing slot 2 writes the mask back as "10100000" with the balance
    // untouched.
    const BuyCase cases[] = {
        {"enough coins", 150, nullptr, 2, 30, "10100000", 2, true},
        {"exactly the price, mask shorter than the slots", 140, "11", 3, 0, "11010000", 3, true},
        {"too few coins", 90, nullptr, 1, 90, "(none)", 0, false},
        {"owned skin is free; a character other than 1 is not owned", 50, "1x1", 2, 50, "10100000", 2, false},
        {"the last slot", 220, nullptr, 7, 0, "10000001", 7, true},
    };
    for (const BuyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShopRun run(Json::object(), true);
        // The saved data the shop finds at its first showing.
        SaveData::SetCoins(c.coins);
        if (c.storedMask) SaveData::SetShopMask(c.storedMask);
        run.Start();
        if (c.storedMask && std::string(c.storedMask) == "1x1") {
            EXPECT_FALSE(run.slot(1).m_isOpened);
        }

        run.Tap(c.tap);

        EXPECT_EQ(SaveData::Coins(), c.coinsAfter);
        EXPECT_EQ(run.StoredMask(), c.maskAfter);
        EXPECT_EQ(SaveData::Skin(), c.skinAfter);
        const auto log = LogCapture::Recorded();
        const std::string buy = "BUY #" + std::to_string(c.tap);
        // The whole log line is matched and counted, so a second purchase from one tap would show
        // as 2, and wearing an owned skin has to leave 0.
        EXPECT_EQ(std::count(log.begin(), log.end(), buy), c.bought ? 1 : 0);
        EXPECT_EQ(Label(run.shop().m_txtCoinsAmount), std::to_string(c.coinsAfter));

        // Looks at all eight figures, so a skin left on beneath the new one is caught as well as a
        // missing one.
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(run.SkinObject(n).activeSelf(), n == c.skinAfter) << "the player's skin " << n;

        const BuyItemButton& tapped = run.slot(c.tap);
        // In these cases the tapped slot ends up owned exactly when it ends up worn, so one flag
        // serves for both. The refused tap on slot 1 leaves skin 0 on, and its lock stays.
        const bool worn = c.skinAfter == c.tap;
        EXPECT_EQ(tapped.m_isOpened, worn);
        EXPECT_EQ(Shown(tapped.m_selectedFrame), worn);
        EXPECT_EQ(Shown(tapped.m_lockIcon), !worn);
        if (worn) {
            EXPECT_FALSE(run.slot(0).m_isButtonSelected);
            EXPECT_FALSE(Shown(run.slot(0).m_selectedFrame));
            EXPECT_NEAR(run.slot(0).m_itemRoot->transform().localEulerAngles().y, 30.0f, 1e-3f)
                << "the skin taken off is set back to its resting pose";
        }
    }
}

TEST(ShopTest, ATapTheBalanceDoesNotCoverShakesThePriceAndSaysWhatIsMissingAPurchasePopsTheSlot) {
    ShopRun run(Json::object(), true);
    SaveData::SetCoins(110);
    run.Start();
    run.Frames(30);                     // the ripple of the opening is over
    BuyItemButton& dear = run.slot(2);  // 120
    GameObject& price = *dear.m_priceObj;
    // The resting place is noted before the tap; the swing and the return are both measured from
    // it.
    const Vec3 rest = price.transform().localPosition();
    run.Tap(2);
    ASSERT_TRUE(dear.m_txtNeed);
    EXPECT_TRUE(dear.m_needObj->activeSelf());
    EXPECT_EQ(Label(dear.m_txtNeed), "need 10 more");
    // The shake comes and goes within these 20 frames, so the largest distance to either side is
    // collected frame by frame. A single look at the end would find the price at rest again.
    float widest = 0;
    for (int frame = 0; frame < 20; ++frame) {
        run.Frames(1);
        widest = std::max(widest, std::abs(price.transform().localPosition().x - rest.x));
    }
    EXPECT_GT(widest, 10.0f) << "the price shakes";
    EXPECT_NEAR(price.transform().localPosition().x, rest.x, 1e-3f) << "and comes to rest where it was";
    // With the 20 frames above this is 2 s after the tap.
    run.Frames(80);
    EXPECT_FALSE(dear.m_needObj->activeSelf()) << "the message goes after a moment";
    EXPECT_EQ(SaveData::Coins(), 110);

    // A purchase pops the slot and lets it settle back at its size.
    run.Tap(1);
    // The balance of 110 covers the 100 of slot 1. The peak is collected over 0.6 s, because by
    // the end of the loop the slot must be back at its own size.
    float biggest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        run.Frames(1);
        biggest = std::max(biggest, run.slot(1).transform().localScale().x);
    }
    EXPECT_GT(biggest, 1.15f);
    EXPECT_NEAR(run.slot(1).transform().localScale().x, 1.0f, 1e-3f);
    EXPECT_FALSE(run.slot(1).m_needObj->activeSelf());
}

TEST(ShopTest, RemotePricesAndRewardReachTheLabelsAndOnlyAWatchedVideoPays) {
    // The price is start + step * (n - 1): 50 for slot 1, 55 for slot 2 and 50 + 5 * 6 = 80 for
    // slot 7.
    ShopRun run(Json{{"price_skin_start", 50}, {"price_skin_step", 5}, {"ads_free_coins", 25}}, true);
    run.Start();
    EXPECT_EQ(Label(run.slot(1).m_txtPrice), "50");
    EXPECT_EQ(Label(run.slot(2).m_txtPrice), "55");
    EXPECT_EQ(Label(run.slot(7).m_txtPrice), "80");
    EXPECT_EQ(Label(run.shop().m_txtFreeCoins), "25");

    Button& freeCoins = *run.shop().m_bthFreeCoins->GetComponent<Button>();
    run.ads->Queue(ScriptedVideoAds::Outcome::Skipped);
    ASSERT_TRUE(freeCoins.Press());
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr)
        << "the pressed button does not stay selected";
    // Two seconds of frames let the video run to its outcome before the balance is read.
    run.Frames(100);
    EXPECT_EQ(SaveData::Coins(), 0) << "a skipped video gives nothing";

    run.ads->Queue(ScriptedVideoAds::Outcome::Finished);
    ASSERT_TRUE(freeCoins.Press());
    run.Frames(100);
    EXPECT_EQ(SaveData::Coins(), 25);
    EXPECT_EQ(Label(run.shop().m_txtCoinsAmount), "25");
    EXPECT_EQ(LockTint(run.slot(1)), run.slot(1).m_disabledColor) << "25 coins do not cover 50";

    // A second reward brings the balance to 50, exactly the price of slot 1, so its lock changes
    // colour. Slot 2 costs 55 and keeps the disabled one, which shows that the tints are worked
    // out again when coins arrive.
    run.ads->Queue(ScriptedVideoAds::Outcome::Finished);
    ASSERT_TRUE(freeCoins.Press());
    run.Frames(100);
    EXPECT_EQ(SaveData::Coins(), 50);
    EXPECT_EQ(LockTint(run.slot(1)), run.slot(1).m_enanledColor);
    EXPECT_EQ(LockTint(run.slot(2)), run.slot(2).m_disabledColor);
}

TEST(ShopTest, EachShowingSendsTheOpenEventAndPopsTheSlotsInTurn) {
    // The shop starts hidden, so starting the level must send no event; the first one has to come
    // from Show(true).
    ShopRun run(Json::object(), false);
    run.Start();
    EXPECT_TRUE(run.events.empty());

    // A second round shows that the event and the pop belong to each showing and not just to the
    // first.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing + 1));
        run.events.clear();
        run.shop().Show(true);
        EXPECT_EQ(run.events, std::vector<std::string>{"shop_open"});
        run.Frames(5);  // 0.1 s: slot 0 is popping, slot 3 waits for its 0.3 s pause
        EXPECT_GT(run.slot(0).transform().localScale().x, 1.05f);
        EXPECT_FLOAT_EQ(run.slot(3).transform().localScale().x, 1.0f);
        run.Frames(15);  // 0.4 s: slot 3 is popping, slot 0 is back
        EXPECT_FLOAT_EQ(run.slot(0).transform().localScale().x, 1.0f);
        EXPECT_GT(run.slot(3).transform().localScale().x, 1.05f);
        // 30 frames, or 0.6 s, since the showing: the pops of slots 0 to 3 are over and their
        // scales must be exactly back at 1.
        run.Frames(10);
        for (int n = 0; n < 4; ++n)
            EXPECT_FLOAT_EQ(run.slot(n).transform().localScale().x, 1.0f) << "slot " << n;

        run.shop().Show(false);
        EXPECT_FALSE(run.shop().IsVisible());
        EXPECT_EQ(run.events, (std::vector<std::string>{"shop_open", "shop_closed"}));
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The store of a process that is killed right after its `writesBeforeKill`-th write reached the
// store: that write and every later call throws, as if nothing after it ever ran.
class KilledStore final : public KeyValueStore {
public:
    // A type of its own for the kill, so the tests catch just this and another exception still
    // fails them.
    struct Killed {};
    // Takes over the store. The count should be at least 1: with 0 the first write would throw
    // before reaching the store.
    KilledStore(std::unique_ptr<SqliteKeyValueStore> store, int writesBeforeKill)
        : m_store(std::move(store)), m_left(writesBeforeKill) {}

    bool HasKey(std::string_view key) const override { return m_store->HasKey(key); }
    std::optional<int32_t> GetInt(std::string_view key) const override { return m_store->GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) const override { return m_store->GetFloat(key); }
    std::optional<std::string> GetString(std::string_view key) const override {
        return m_store->GetString(key);
    }
    std::optional<StoreValue> Get(std::string_view key) const override { return m_store->Get(key); }
    void SetInt(std::string_view key, int32_t value) override {
        Write([&] { m_store->SetInt(key, value); });
    }
    void SetFloat(std::string_view key, float value) override {
        Write([&] { m_store->SetFloat(key, value); });
    }
    void SetString(std::string_view key, std::string_view value) override {
        Write([&] { m_store->SetString(key, value); });
    }
    void DeleteKey(std::string_view key) override {
        Write([&] { m_store->DeleteKey(key); });
    }
    // Beginning and committing are not counted, just the sets and deletes. When a write throws,
    // the unwinding skips the commit that would have followed it.
    void BeginTransaction() override { m_store->BeginTransaction(); }
    bool CommitTransaction() override { return m_store->CommitTransaction(); }
    // Unwinding after the kill: what a dead process leaves is what the file's journal rolls back.
    void RollbackTransaction() override { m_store->RollbackTransaction(); }

private:
    // With 2 writes left, the first goes through and leaves 1; the second goes through too and
    // then throws. Later calls find 0 left and throw before they write, so nothing more reaches
    // the store.
    template <class F>
    void Write(F write) {
        if (m_left <= 0) throw Killed{};
        write();
        if (--m_left == 0) throw Killed{};
    }
    std::unique_ptr<SqliteKeyValueStore> m_store;
    int m_left;
};

// The three values a purchase changes together, compared as one, so that a half-saved purchase
// cannot pass. The mask is "(none)" if the key is missing.
struct Saved {
    int coins, skin;
    std::string mask;
    bool operator==(const Saved&) const = default;
};
// Lets a failed comparison print the three values by name.
std::ostream& operator<<(std::ostream& out, const Saved& s) {
    return out << "{coins " << s.coins << ", skin " << s.skin << ", mask " << s.mask << "}";
}
// What another process finds in the file.
Saved OnDisk(const std::filesystem::path& dataDir) {
    std::string error;
    // A connection of its own to the same file sees what has been committed and not what the game
    // still holds in an open transaction. The keys are read directly, without going through
    // SaveData.
    auto store = SqliteKeyValueStore::Open(dataDir / SqliteKeyValueStore::c_defaultFileName, &error);
    EXPECT_NE(store, nullptr) << error;
    if (!store) return {};
    return {store->GetInt("coins").value_or(0), store->GetInt("Skin").value_or(0),
            store->GetString("ShopMask").value_or("(none)")};
}

// What the running game believes about the saved values, read from the shop and the figure.
Saved InMemory(ShopRun& run) {
    // The coins come from the label on screen, the mask from the shop's flags and the skin from
    // the player's active figure. The skin stays -1 if no figure is active, a value the file does
    // not give by default.
    Saved s{std::stoi(Label(run.shop().m_txtCoinsAmount)), -1, MenuShop::MaskText(run.shop().OwnedFlags())};
    for (int n = 0; n < 8; ++n)
        if (run.SkinObject(n).activeSelf()) s.skin = n;
    return s;
}

// The file's values as the game reads them (no mask stored reads as skin 0 owned).
Saved AsRead(Saved s) {
    // Brings the file's mask to the form InMemory() gives: "(none)" becomes "1", is read as eight
    // slots and comes back as "10000000".
    s.mask = MenuShop::MaskText(MenuShop::ParseMask(s.mask == "(none)" ? "1" : s.mask, 8));
    return s;
}

// Puts the game's store on a disk that fails one chosen write or sync.
void ReopenOnFailingDisk(ShopRun& run) {
    // The callers make their FailingVfs before this call, so that the store opened here works on
    // it. The store installed by ShopRun was opened earlier and has to be replaced.
    std::string error;
    auto store = SqliteKeyValueStore::Open(run.DataDir() / SqliteKeyValueStore::c_defaultFileName, &error);
    ASSERT_NE(store, nullptr) << error;
    Services::Set<KeyValueStore>(std::move(store));
}

// The disk fails at each step of the commit in turn (a write with ENOSPC, a sync with EIO).
// Whatever step it is, the game in memory agrees with the file afterwards, and the next purchase
// pays for every skin it saves.
TEST(ShopTest, AWriteFailingAtAnyStepOfAPurchaseLeavesMemoryAndFileAgreeing) {
    test_support::ExpectErrorLog("could not commit a transaction");
    test_support::ExpectErrorLog("The saved data could not be written");
    int failures = 0;
    // No upper limit is written down, as the number of steps depends on the store. The loop ends
    // at the first step number that the purchase does not reach, when nothing has failed. Each
    // round begins with a fresh run and 1000 coins.
    for (int step = 1;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " fails");
        ShopRun run(Json::object(), true);
        SaveData::SetCoins(1000);
        run.Start();
        test_support::FailingVfs disk;
        ReopenOnFailingDisk(run);
        // Armed after the store is open, so the failure falls into the purchase and not into the
        // opening.
        disk.FailAt(step);
        run.Tap(1);  // 100 coins
        if (!disk.Failed()) {
            EXPECT_EQ(OnDisk(run.DataDir()), (Saved{900, 1, "11000000"})) << "with no failure it is bought";
            break;
        }
        ++failures;
        const Saved disk1 = OnDisk(run.DataDir());
        EXPECT_EQ(InMemory(run), AsRead(disk1));
        // A step can fail before the change has taken hold in the file or after it, so both the
        // old and the new state are accepted. A mixture, such as 900 coins without the skin, is
        // not.
        EXPECT_TRUE(disk1 == (Saved{1000, 0, "(none)"}) || disk1 == (Saved{900, 1, "11000000"})) << disk1;
        // With no mask stored the text is "(none)", whose second character is an n, so the slot
        // correctly counts as not owned.
        EXPECT_EQ(run.slot(1).m_isOpened, disk1.mask[1] == '1');

        // Zero turns the failure off, so the second purchase meets a working disk.
        disk.FailAt(0);
        run.Tap(2);  // 120 coins
        const Saved disk2 = OnDisk(run.DataDir());
        EXPECT_EQ(InMemory(run), AsRead(disk2));
        // If the first purchase was lost, the file holds 880 coins and only skin 2 is owed: 120
        // paid, 120 owed. If it did land, 780 coins are left: 220 paid, 220 owed. A skin saved
        // without its price makes the two differ.
        const int paid = 1000 - disk2.coins;
        const int owes = (disk2.mask[1] == '1' ? 100 : 0) + (disk2.mask[2] == '1' ? 120 : 0);
        EXPECT_EQ(paid, owes) << "mask " << disk2.mask << " for " << paid << " coins paid";
        EXPECT_EQ(disk2.skin, 2);
    }
    // Without this the test would also pass if the loop had ended at its first step with no
    // failure tried.
    EXPECT_GT(failures, 2) << "a purchase is several writes and syncs";
}

// The same for the free-coins reward: the balance shown is the balance saved, and the advert's
// timer is re-armed together with it.
TEST(ShopTest, AWriteFailingAtAnyStepOfARewardLeavesMemoryAndFileAgreeing) {
    test_support::ExpectErrorLog("could not commit a transaction");
    test_support::ExpectErrorLog("The saved data could not be written");
    int failures = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " fails");
        ShopRun run(Json{{"ads_free_coins", 25}}, true);
        SaveData::SetCoins(10);
        run.Start();
        test_support::FailingVfs disk;
        ReopenOnFailingDisk(run);
        disk.FailAt(step);
        run.ads->Queue(ScriptedVideoAds::Outcome::Finished);
        run.shop().OnClickFreeCoins();
        // The reward is saved while frames run and not in the click, so the file is read after the
        // video is over.
        run.Frames(100);
        const Saved onDisk = OnDisk(run.DataDir());
        EXPECT_EQ(InMemory(run).coins, onDisk.coins);
        if (!disk.Failed()) {
            EXPECT_EQ(onDisk.coins, 35);
            break;
        }
        ++failures;
        // Starting from 10 with a reward of 25, the file may hold the old balance or 35. Whichever
        // it is becomes the base for the next reward, which must end at 35 or 60.
        EXPECT_TRUE(onDisk.coins == 10 || onDisk.coins == 35) << onDisk.coins;
        // The next reward pays once, on top of what the file holds.
        disk.FailAt(0);
        run.ads->Queue(ScriptedVideoAds::Outcome::Finished);
        run.shop().OnClickFreeCoins();
        run.Frames(100);
        EXPECT_EQ(OnDisk(run.DataDir()).coins, onDisk.coins + 25);
        EXPECT_EQ(InMemory(run).coins, onDisk.coins + 25);
    }
    EXPECT_GT(failures, 2);
}

TEST(ShopTest, APurchaseKilledBetweenItsWritesLeavesAllOrNothing) {
    // The kill is moved along the purchase, after its first, second and third write. As the file
    // must be unchanged each time, none of the three may be committed by itself.
    for (int writes = 1; writes <= 3; ++writes) {
        SCOPED_TRACE(std::to_string(writes) + " write(s) before the kill");
        ShopRun run(Json::object(), true);
        SaveData::SetCoins(150);
        run.Start();
        const Saved before = OnDisk(run.DataDir());
        std::string error;
        auto second =
            SqliteKeyValueStore::Open(run.DataDir() / SqliteKeyValueStore::c_defaultFileName, &error);
        ASSERT_NE(second, nullptr) << error;
        // Installed after the start, so the countdown begins with the purchase and is not used up
        // by writes made while starting.
        Services::Set<KeyValueStore>(std::make_unique<KilledStore>(std::move(second), writes));
        try {
            // The handler is called directly, so the exception comes straight back to the catch
            // below.
            run.slot(1).OnClickBuyItem();
        } catch (const KilledStore::Killed&) {
        }
        const Saved after = OnDisk(run.DataDir());
        EXPECT_EQ(after, before) << "paid, owned and worn are one commit";
    }
    // Not killed, the same purchase lands whole.
    ShopRun run(Json::object(), true);
    SaveData::SetCoins(150);
    run.Start();
    run.slot(1).OnClickBuyItem();
    // Slot 1 costs 100 of the 150 coins. This run shows that the unchanged files above come from
    // the kill and not from a purchase that does nothing.
    const Saved bought = OnDisk(run.DataDir());
    EXPECT_EQ(bought.coins, 50);
    EXPECT_EQ(bought.skin, 1);
    EXPECT_TRUE(bought.mask.starts_with("11")) << bought.mask;
}

TEST(ShopTest, AWatchedVideoAndItsRewardAreOneCommit) {
    ShopRun run(Json{{"ads_free_coins", 25}}, true);
    run.Start();
    const std::filesystem::path file = run.DataDir() / SqliteKeyValueStore::c_defaultFileName;
    // Reads the advert timer's stored text through a fresh connection, so it sees committed data.
    // It gives "(none)" if the timer was never saved and the error text if the file does not open.
    auto timerOnDisk = [&] {
        std::string error;
        auto store = SqliteKeyValueStore::Open(file, &error);
        return store ? store->GetString("timer_AutoRewarded").value_or("(none)") : error;
    };
    const std::string timerBefore = timerOnDisk();
    std::string error;
    auto second = SqliteKeyValueStore::Open(file, &error);
    ASSERT_NE(second, nullptr) << error;
    // Killed right after the first write of the reward (the routine that wrote it ends there).
    test_support::ExpectErrorLog("routine failed");
    Services::Set<KeyValueStore>(std::make_unique<KilledStore>(std::move(second), 1));
    run.ads->Queue(ScriptedVideoAds::Outcome::Finished);
    run.shop().OnClickFreeCoins();
    // The reward is paid inside a routine, which may end there with the logged error or let the
    // exception out of Frames(). The test goes on to the file in both cases.
    try {
        run.Frames(100);
    } catch (const KilledStore::Killed&) {
    }
    const bool timerRearmed = timerOnDisk() != timerBefore;
    const bool paid = OnDisk(run.DataDir()).coins == 25;
    // Compares the two facts with each other and not with a fixed outcome: both saved or neither
    // saved is accepted, one without the other is not.
    EXPECT_EQ(timerRearmed, paid) << "the advert's timer and the reward land together or not at all";
}

TEST(ShopTest, HostileRemotePricesAndRewardsAreHeldToSaneRanges) {
    ShopRun run(
        Json{{"price_skin_start", -500}, {"price_skin_step", 2147483647}, {"ads_free_coins", 2147483647}},
        true);
    // Three below the largest int, so that adding the reward would overflow without a limit.
    SaveData::SetCoins(2147483647 - 3);
    run.Start();
    // The start of -500 is raised to 0 and the step is cut to 1000000, so slot 2 costs 0 + 1000000
    // and slot 3 costs 2000000. The reward is cut to 100000.
    EXPECT_EQ(run.slot(1).m_price, 0) << "a purchase never pays the player";
    EXPECT_EQ(run.slot(2).m_price, 1000000);
    EXPECT_EQ(run.slot(3).m_price, 2000000);
    EXPECT_EQ(Label(run.shop().m_txtFreeCoins), "100000");

    run.ads->Queue(ScriptedVideoAds::Outcome::Finished);
    ASSERT_TRUE(run.shop().m_bthFreeCoins->GetComponent<Button>()->Press());
    run.Frames(100);
    EXPECT_EQ(SaveData::Coins(), 2147483647) << "the balance saturates instead of wrapping";
    // Slot 1 is priced at 0, so the tap buys and wears it while the balance stays at its maximum.
    run.Tap(1);
    EXPECT_EQ(SaveData::Coins(), 2147483647);
    EXPECT_EQ(SaveData::Skin(), 1);
}

}  // namespace
}  // namespace vx
