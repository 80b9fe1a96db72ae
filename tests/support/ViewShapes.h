#pragma once
// The phone shapes the per-level view tests play every level at: 9:16, a tall 9:19.5 and a
// tablet's 3:4, in reference pixels (`--screen`).

namespace vx::test {

struct ViewShape {
    const char* name;
    int width, height;
};

inline constexpr ViewShape c_viewShapes[] = {
    {"9x16", 1080, 1920}, {"9x19_5", 1080, 2340}, {"3x4", 1440, 1920}};

}  // namespace vx::test
