// Which mappings may have their pages given back, read from smaps text and a loaded object's
// segments, and the release itself on this process: a library's read-only pages leave the
// resident set and read back the same; its relocated pointers stay as the loader wrote them.

#include "engine/memory/ResidentPages.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

// One region of smaps text with the given header and counters.
std::string Region(const std::string& header, long rss, long privateDirty = 0, long anonymous = 0,
                   const std::string& flags = "rd ex mr mw me", long locked = 0) {
    std::ostringstream s;
    s << header << "\n"
      << "Size:               1024 kB\nKernelPageSize:        4 kB\nRss:            " << rss
      << " kB\nPss:                 10 kB\nShared_Clean:          0 kB\nPrivate_Dirty:  " << privateDirty
      << " kB\nAnonymous:      " << anonymous
      << " kB\nSwap:                  0 kB\nLocked:         " << locked
      << " kB\nTHPeligible:           0\nVmFlags: " << flags << "\n";
    return s.str();
}

TEST(ResidentPagesTest, ParsesHeadersCountersAndPathsWithSpaces) {
    const std::string text =
        Region(
            "7f5374e00000-7f537b57c000 r-xp 00000000 fe:00 332525                     /usr/lib/libLLVM.so.1",
            47660) +
        Region("55dbf0a4d000-55dbf2aee000 rw-p 00000000 00:00 0                          [heap]", 29564,
               29564, 29564, "rd wr mr mw me ac") +
        Region("7f5388d13000-7f5388d87000 rw-p 00000000 00:00 0 ", 312, 312, 312, "rd wr mr mw me ac") +
        Region("7f0000001000-7f0000002000 r--p 00001000 fe:00 77   /opt/My Game/lib one.so", 4);
    const std::vector<MappedRegion> regions = ParseSmaps(text);
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions[0].start, 0x7f5374e00000u);
    EXPECT_EQ(regions[0].end, 0x7f537b57c000u);
    EXPECT_EQ(regions[0].permissions, "r-xp");
    EXPECT_EQ(regions[0].path, "/usr/lib/libLLVM.so.1");
    EXPECT_EQ(regions[0].rss, 47660);
    EXPECT_EQ(regions[0].flags, "rd ex mr mw me");
    EXPECT_EQ(regions[1].path, "[heap]");
    EXPECT_EQ(regions[1].anonymous, 29564);
    EXPECT_EQ(regions[2].path, "");
    EXPECT_EQ(regions[3].path, "/opt/My Game/lib one.so");
}

TEST(ResidentPagesTest, OnlyCleanReadOnlyPrivateFileMappingsQualify) {
    struct Case {
        const char* what;
        std::string region;
        bool regularFile;
        bool clean;
    };
    const std::string lib = "7f00-8f00 r-xp 00000000 fe:00 1 /usr/lib/libx.so";
    const std::vector<Case> cases = {
        {"a library's code", Region(lib, 400), true, true},
        {"its read-only data", Region("7f00-8f00 r--p 00001000 fe:00 1 /usr/lib/libx.so", 40), true, true},
        {"a relocated read-only section (copied on write)",
         Region("7f00-8f00 r--p 00002000 fe:00 1 /usr/lib/libx.so", 40, 40, 40, "rd mr mw me ac"), true,
         false},
        {"written data",
         Region("7f00-8f00 rw-p 00003000 fe:00 1 /usr/lib/libx.so", 40, 8, 8, "rd wr mr mw me ac"), true,
         false},
        {"code with a page copied on write (a breakpoint)", Region(lib, 400, 4, 4), true, false},
        {"nothing resident", Region(lib, 0), true, false},
        {"the heap", Region("7f00-8f00 rw-p 00000000 00:00 0 [heap]", 40, 40, 40), true, false},
        {"anonymous memory", Region("7f00-8f00 r--p 00000000 00:00 0 ", 40), true, false},
        {"the vdso", Region("7f00-8f00 r-xp 00000000 00:00 0 [vdso]", 8), true, false},
        {"a shared memory image", Region("7f00-8f00 r--s 00000000 00:01 5 /SYSV00000000 (deleted)", 40), true,
         false},
        {"a deleted file", Region("7f00-8f00 r-xp 00000000 fe:00 1 /tmp/old.so (deleted)", 40), true, false},
        {"a shared mapping", Region("7f00-8f00 r--s 00000000 fe:00 1 /var/cache/index", 40), true, false},
        {"a device", Region("7f00-8f00 r--p 00000000 00:05 9 /dev/dri/card0", 40), false, false},
        {"device memory", Region(lib, 40, 0, 0, "rd ex mr mw me io pf"), true, false},
        {"locked pages", Region(lib, 40, 0, 0, "rd ex mr mw me lo", 40), true, false},
    };
    for (const Case& c : cases) {
        const std::vector<MappedRegion> regions = ParseSmaps(c.region);
        ASSERT_EQ(regions.size(), 1u) << c.what;
        EXPECT_EQ(IsCleanFileMapping(regions[0], c.regularFile), c.clean) << c.what;
    }
}

TEST(ResidentPagesTest, ReleasableRangesAreTheCleanMappingsInsideNeverWrittenSegments) {
    const std::string text =
        Region("10000-20000 r-xp 00000000 fe:00 1 /usr/lib/liba.so", 64) +
        Region("20000-30000 r--p 00010000 fe:00 1 /usr/lib/liba.so", 16, 16, 16, "rd mr mw me ac") +
        Region("30000-40000 r--p 00000000 fe:00 2 /usr/share/fonts/a.ttf", 64) +
        Region("40000-50000 r--p 00000000 fe:00 3 /usr/lib/libb.so", 64);
    const std::vector<MappedRegion> regions = ParseSmaps(text);
    ASSERT_EQ(regions.size(), 4u);
    const std::vector<AddressRange> segments = {
        {0x40800, 0x47800},  // libb's code, out of order and not on pages' edges: its whole pages
        {0x10000, 0x18000},  // liba's code: the first half of its mapping
        {0x18000, 0x30000},  // reaching into liba's relocated (dirty) part, which stays
    };
    const std::vector<AddressRange> expected = {{0x10000, 0x18000}, {0x18000, 0x20000}, {0x40000, 0x48000}};
    EXPECT_EQ(ReleasableRanges(regions, {true, true, true, true}, segments, 0x1000), expected);
    EXPECT_TRUE(ReleasableRanges(regions, {true, true, true, false}, {{0x40000, 0x50000}}, 0x1000).empty())
        << "not a regular file";
    EXPECT_TRUE(ReleasableRanges(regions, {true, true, true, true}, {}, 0x1000).empty())
        << "a mapping that is no loaded object's (the font) is left alone";
}

#if defined(__linux__)
// The mapping of this process that holds `at`, from its smaps.
MappedRegion MappingOf(const void* at) {
    std::ifstream in("/proc/self/smaps");
    std::stringstream text;
    text << in.rdbuf();
    const auto address = reinterpret_cast<uintptr_t>(at);
    for (const MappedRegion& r : ParseSmaps(text.str()))
        if (r.start <= address && address < r.end) return r;
    return {};
}

TEST(ResidentPagesTest, ReleaseGivesBackALibrarysReadOnlyPagesAndKeepsItsRelocatedOnes) {
    {
        // A library just built has pages not yet written back to the disk, which count as dirty.
        const int fd = open(VX_PAGES_LIBRARY, O_RDONLY);
        ASSERT_GE(fd, 0) << VX_PAGES_LIBRARY;
        ASSERT_EQ(fsync(fd), 0);
        close(fd);
    }
    void* library = dlopen(VX_PAGES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    auto numbersOf = reinterpret_cast<const unsigned* (*)(size_t*)>(dlsym(library, "vx_pages_numbers"));
    auto nameOf = reinterpret_cast<const char* (*)(int)>(dlsym(library, "vx_pages_name"));
    ASSERT_TRUE(numbersOf && nameOf);
    size_t count = 0;
    const unsigned* numbers = numbersOf(&count);
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += numbers[i];
    ASSERT_GE(MappingOf(numbers).rss, 256) << "the numbers were read";

    const PageRelease release = ReleaseCleanFilePages();
    EXPECT_GE(release.kilobytes, 256u);
    EXPECT_EQ(MappingOf(numbers).rss, 0) << "the library's read-only data was given back";
    unsigned again = 0;
    for (size_t i = 0; i < count; ++i)
        again += numbers[i];
    EXPECT_EQ(again, sum) << "and reads back the same";
    // The pointer table was relocated at load: had its pages gone back to the file's, these
    // would point nowhere.
    EXPECT_STREQ(nameOf(0), "one");
    EXPECT_STREQ(nameOf(2), "three");
    // And the program goes on: its own code and the libraries it runs were given back too.
    EXPECT_EQ(std::string("page") + "s", "pages");
    dlclose(library);
}
#endif

}  // namespace
}  // namespace vx
