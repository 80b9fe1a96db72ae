#pragma once
// The phone shapes the per-level view tests play every level at: 9:16, a tall 9:19.5 and a
// tablet's 3:4, in reference pixels (`--screen`).

#include <iterator>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/LevelList.h"

namespace vx::test {

struct ViewShape {
    const char* name;
    int width, height;
};

inline constexpr ViewShape c_viewShapes[] = {
    {"9x16", 1080, 1920}, {"9x19_5", 1080, 2340}, {"3x4", 1440, 1920}};

/// Every shipped level at every shape: the parameters (level, index into c_viewShapes).
inline auto EveryLevelAndShape() {
    return ::testing::Combine(::testing::Range(1, ShippedLevelCount() + 1),
                              ::testing::Range(0, static_cast<int>(std::size(c_viewShapes))));
}

/// The case's name: "Level4_9x16".
inline std::string LevelAndShapeName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return "Level" + std::to_string(std::get<0>(info.param)) + "_" +
           c_viewShapes[std::get<1>(info.param)].name;
}

}  // namespace vx::test
