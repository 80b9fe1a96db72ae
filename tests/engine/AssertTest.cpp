#include "engine/Assert.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TestGame.h"

namespace vx {
namespace {

std::vector<std::string> s_failures;

void Record(const AssertFailure& failure) {
    s_failures.push_back(std::string(failure.message));
}

TEST(AssertTest, AMistakeReachesTheHandlerInPlaceAndTheDefaultComesBack) {
    s_failures.clear();
    {
        ScopedAssertHandler recording(&Record);
        test_support::TestGame game;
        game.Start();
        GameObject* object = game.world().CreateObject("Gone");
        Ref<GameObject> ref(object);
        game.world().DestroyImmediate(object);
        EXPECT_EQ(ref.operator->(), nullptr);
        VX_ASSERT(1 + 1 == 2, "not called");
    }
    EXPECT_EQ(s_failures, std::vector<std::string>{"Ref used after its target was destroyed"});
    EXPECT_EQ(SetAssertHandler(nullptr), &DefaultAssertHandler);
}

}  // namespace
}  // namespace vx
