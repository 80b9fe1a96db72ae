// A small library for the page release test: half a megabyte of read-only numbers (pages that
// only reading touches) and a table of pointers that the loader relocates and then makes
// read-only (pages that must never be given back).

#include <array>
#include <cstddef>

namespace {
constexpr size_t c_count = 128 * 1024;

constexpr std::array<unsigned, c_count> Numbers() {
    std::array<unsigned, c_count> numbers{};
    unsigned x = 12345;
    for (unsigned& n : numbers) {
        x = x * 1103515245u + 12345u;
        n = x;
    }
    return numbers;
}

constexpr std::array<unsigned, c_count> c_numbers = Numbers();
const char* const c_names[] = {"one", "two", "three"};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) const unsigned* vx_pages_numbers(size_t* count) {
    *count = c_count;
    return c_numbers.data();
}
__attribute__((visibility("default"))) const char* vx_pages_name(int i) {
    return c_names[i];
}
}
