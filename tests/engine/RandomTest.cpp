// The seeded random source: repeatable sequences and the ends of its ranges.

#include "engine/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vx {
namespace {

// Reseeds the shared generator, so that the result depends on the seed and not on earlier draws.
// Both overloads take turns, and whole numbers below 1000 are exact as floats.
std::vector<float> Draws(uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::Range(-1.0f, 1.0f));
    }
    return out;
}

TEST(RandomTest, SameSeedSameSequence) {
    EXPECT_EQ(Draws(7), Draws(7));
    EXPECT_NE(Draws(7), Draws(8));
}

TEST(RandomTest, IntegerRangeLeavesOutItsMaximum) {
    Random::InitState(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(Random::Range(-2, 3));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its minimum";
    // A reversed range gives its first argument too.
    EXPECT_EQ(Random::Range(5, 3), 5);
    for (int i = 0; i < 100; ++i) {
        // This span is 4294967295, too wide for a signed 32-bit difference.
        int wide = Random::Range(INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
    }
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random::InitState(5);
    // Both start outside [-1, 1], so the first draw replaces them.
    float least = 2, most = -2;
    for (int i = 0; i < 5000; ++i) {
        float v = Random::Range(-1.0f, 1.0f);
        least = std::min(least, v);
        most = std::max(most, v);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        // The maximum is allowed here, unlike in the integer range.
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_GE(least, -1.0f);
    EXPECT_LE(most, 1.0f);
    // Below -0.99 lies 0.5% of the range, about 25 of 5000 evenly spread draws.
    EXPECT_LT(least, -0.99f) << "draws spread over the whole range";
    EXPECT_GT(most, 0.99f);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace vx
