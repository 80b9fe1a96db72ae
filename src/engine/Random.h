#pragma once
// Uniform random numbers for the game, from one seeded generator per run (xoshiro128**), so a
// run with the same seed and inputs gives the same numbers on every machine.

#include <cstdint>

namespace vx {

class Random {
public:
    /// An integer in [minInclusive, maxExclusive); `minInclusive` when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// A float in [0, 1].
    static float value();
    static void InitState(uint64_t seed);

private:
    static uint32_t Next();
};

}  // namespace vx
