// Which mappings may have their pages given back, read from smaps text, and the release itself
// on this process: clean file pages leave the resident set and read back the same; a private page
// that was written (as the loader writes a relocated read-only section) keeps what was written.

#include "engine/memory/ResidentPages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ScratchFolder.h"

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

#if defined(__linux__)
// Resident kB of the mapping that starts at `at`, from this process's smaps.
long ResidentKb(const void* at) {
    std::ifstream in("/proc/self/smaps");
    std::stringstream text;
    text << in.rdbuf();
    for (const MappedRegion& r : ParseSmaps(text.str()))
        if (r.start == reinterpret_cast<uintptr_t>(at)) return r.rss;
    return -1;
}

TEST(ResidentPagesTest, ReleaseDropsCleanFilePagesAndKeepsWrittenOnes) {
    test_support::ScratchFolder folder;
    const std::string file = (folder.Path() / "pages.bin").string();
    const size_t size = 64 * 4096;
    {
        std::ofstream out(file, std::ios::binary);
        for (size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i * 7 + 3));
    }
    const int fd = open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Written back to the disk first: a file page not yet written back counts as dirty, and
    // only clean ones are given back.
    ASSERT_EQ(fsync(fd), 0);
    auto* clean = static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    // Written once, then read-only: the way the loader leaves a relocated section.
    auto* written =
        static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    close(fd);
    ASSERT_NE(clean, MAP_FAILED);
    ASSERT_NE(written, MAP_FAILED);
    unsigned sum = 0;
    for (size_t i = 0; i < size; i += 4096)
        sum += clean[i];
    std::memset(written, 0xAB, size);
    ASSERT_EQ(mprotect(written, size, PROT_READ), 0);
    ASSERT_EQ(ResidentKb(clean), 256);
    ASSERT_EQ(ResidentKb(written), 256);

    const PageRelease release = ReleaseCleanFilePages();
    EXPECT_GE(release.kilobytes, 256u);
    EXPECT_GE(release.regions, 1u);
    EXPECT_EQ(ResidentKb(clean), 0) << "the clean mapping's pages were given back";
    EXPECT_EQ(ResidentKb(written), 256) << "pages copied on write stay";
    unsigned again = 0;
    bool same = true;
    for (size_t i = 0; i < size; ++i) {
        same = same && clean[i] == static_cast<unsigned char>(i * 7 + 3);
        if (i % 4096 == 0) again += clean[i];
        same = same && written[i] == 0xAB;
    }
    EXPECT_TRUE(same) << "both mappings read as before";
    EXPECT_EQ(again, sum);
    munmap(clean, size);
    munmap(written, size);
}
#endif

}  // namespace
}  // namespace vx
