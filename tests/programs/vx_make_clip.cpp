// Writes a short MP4 clip with a moving square (for the video tests and the promotion demo):
//     vx_make_clip FILE [WIDTH HEIGHT FRAMES FPS]
#include <cstdio>
#include <cstdlib>

#include "support/ClipWriter.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: vx_make_clip FILE [WIDTH HEIGHT FRAMES FPS]\n");
        return 2;
    }
    vx::test_support::ClipSpec spec;
    if (argc == 6) {
        spec.width = std::atoi(argv[2]);
        spec.height = std::atoi(argv[3]);
        spec.frames = std::atoi(argv[4]);
        spec.fps = std::atoi(argv[5]);
    }
    std::string error = vx::test_support::WriteClip(argv[1], spec);
    if (!error.empty()) {
        std::fprintf(stderr, "vx_make_clip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
