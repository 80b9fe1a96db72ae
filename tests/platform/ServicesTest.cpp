// The service table of a run: lookup by interface, replacement, and shutdown order.

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// The destructors below append here, so the order of the entries is the order of destruction.
std::vector<std::string> s_events;

struct Store {
    virtual ~Store() { s_events.push_back("store gone"); }
};
struct Clock {
    virtual ~Clock() { s_events.push_back("clock gone"); }
};
// Uses the store while it shuts down, as an analytics sink flushing its queue would.
struct Analytics {
    ~Analytics() {
        // The lookup happens inside the destructor, so the text records whether the store was
        // still registered at that moment.
        s_events.push_back(Services::Get<Store>() ? "analytics flushed to the store" : "store missing");
    }
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clear comes first because destroying leftover services appends events, which the next
        // line then drops.
        Services::Clear();
        s_events.clear();
    }
    void TearDown() override { Services::Clear(); }
};

// The analytics object is registered after the store it uses, so it goes first and still finds it.
TEST_F(ServicesTest, ClearDestroysTheLastRegisteredFirst) {
    Services::Set<Store>(std::make_unique<Store>());
    Services::Set<Clock>(std::make_unique<Clock>());
    Services::Set<Analytics>(std::make_unique<Analytics>());
    Services::Clear();
    EXPECT_EQ(s_events,
              (std::vector<std::string>{"analytics flushed to the store", "clock gone", "store gone"}));
    EXPECT_EQ(Services::Get<Store>(), nullptr);
}

// The old store goes as soon as it is replaced. The new one now counts as registered after the
// analytics object, so Clear destroys it first and the analytics destructor finds no store.
TEST_F(ServicesTest, ReplacingAServiceDestroysTheOldOneAndCountsTheNewOneAsLatest) {
    Store* first = Services::Set<Store>(std::make_unique<Store>());
    Services::Set<Analytics>(std::make_unique<Analytics>());
    EXPECT_EQ(Services::Get<Store>(), first);
    Store* second = Services::Set<Store>(std::make_unique<Store>());
    EXPECT_EQ(s_events, std::vector<std::string>{"store gone"});
    EXPECT_EQ(Services::Get<Store>(), second);
    s_events.clear();
    Services::Clear();
    EXPECT_EQ(s_events, (std::vector<std::string>{"store gone", "store missing"}));
}

TEST_F(ServicesTest, BorrowedServicesAreNotDestroyedAndRemoveForgetsOne) {
    // This clock is destroyed at the end of the test, after the checks, so its own event does not
    // disturb the count of one.
    Clock borrowed;
    Services::SetBorrowed<Clock>(&borrowed);
    Services::Set<Store>(std::make_unique<Store>());
    EXPECT_EQ(Services::Get<Clock>(), &borrowed);
    Services::Remove<Store>();
    EXPECT_EQ(s_events, std::vector<std::string>{"store gone"});
    EXPECT_EQ(Services::Get<Store>(), nullptr);
    Services::Clear();
    EXPECT_EQ(s_events.size(), 1u) << "the borrowed clock belongs to its owner";
    EXPECT_EQ(Services::Get<Clock>(), nullptr);
}

}  // namespace
}  // namespace vx
