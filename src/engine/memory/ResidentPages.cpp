/*
 * Finds address ranges that are backed by unmodified file contents and tells the kernel to drop
 * them. Two independent views are intersected: the loaded objects' program headers give the
 * segments that are not written, and the parsed smaps text gives the mappings that are clean right
 * now. `ReleasableRanges` keeps the overlap, rounded to pages, and `ReleaseCleanFilePages` passes
 * each piece to madvise. Parsing and range selection are plain computation that builds on every
 * platform; the parts that query the process sit behind `VX_RESIDENT_PAGES`.
 */
#include "engine/memory/ResidentPages.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <algorithm>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define VX_RESIDENT_PAGES 1
#endif

namespace vx {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "7f53-7f54 r-xp 00000000 fe:00 332525   /usr/lib/libx.so": false for a "Key: value" line.
bool ParseHeader(std::string_view line, MappedRegion& region) {
    const size_t dash = line.find('-');
    const size_t space = line.find(' ');
    // The address range comes first on a header line, so a dash after the first space belongs to a
    // later field such as the path.
    if (dash == std::string_view::npos || space == std::string_view::npos || dash > space) return false;
    uintptr_t start = 0, end = 0;
    // The number must fill the whole span up to the dash; a stray non-hex character stops the
    // parse early and rejects the line.
    if (std::from_chars(line.data(), line.data() + dash, start, 16).ptr != line.data() + dash) return false;
    if (std::from_chars(line.data() + dash + 1, line.data() + space, end, 16).ptr != line.data() + space)
        return false;
    // Then: permissions, offset, device, inode, and the path (which may hold spaces).
    std::string_view rest = line.substr(space + 1);
    std::string_view fields[4];
    // Trimming before each cut swallows runs of spaces. After four cuts `rest` holds what follows
    // the inode, so spaces inside a path survive, and an anonymous mapping is left with an empty
    // path. Offset, device and inode are cut out just to step over them.
    for (std::string_view& field : fields) {
        rest = Trim(rest);
        const size_t cut = rest.find(' ');
        field = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    if (fields[0].size() != 4) return false;
    region = MappedRegion{};
    region.start = start;
    region.end = end;
    region.permissions = std::string(fields[0]);
    region.path = std::string(Trim(rest));
    return true;
}

long Kilobytes(std::string_view value) {
    value = Trim(value);
    long kb = 0;
    // Parsing stops at the first non-digit, so "   132 kB" gives 132; a value without digits stays
    // 0.
    std::from_chars(value.data(), value.data() + value.size(), kb);
    return kb;
}

}  // namespace

std::vector<MappedRegion> ParseSmaps(std::string_view text) {
    std::vector<MappedRegion> regions;
    MappedRegion current;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        const size_t space = line.find(' ');
        // A header has colons too, in its device field, but after the first space. "Rss:   132 kB"
        // has its colon at 3 and its space at 4, so it is a key line; "7f53-7f54 r-xp 00000000
        // fe:00 ..." has its space at 9 and its colon later, so it is a header.
        const bool keyLine =
            colon != std::string_view::npos && (space == std::string_view::npos || colon < space);
        if (!keyLine) {
            MappedRegion next;
            if (!ParseHeader(line, next)) continue;
            regions.push_back(std::move(next));
            continue;
        }
        // Values belong to the latest header read; before the first header there is no region to
        // hold them.
        if (regions.empty()) continue;
        MappedRegion& r = regions.back();
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 1);
        if (key == "Rss")
            r.rss = Kilobytes(value);
        else if (key == "Private_Dirty")
            r.privateDirty = Kilobytes(value);
        else if (key == "Anonymous")
            r.anonymous = Kilobytes(value);
        else if (key == "Swap")
            r.swap = Kilobytes(value);
        else if (key == "Locked")
            r.locked = Kilobytes(value);
        else if (key == "VmFlags")
            r.flags = std::string(Trim(value));
    }
    return regions;
}

// Each test can only refuse, so a mapping has to pass them all. A region whose smaps entry had no
// Rss line keeps 0 and is refused as having nothing resident.
bool IsCleanFileMapping(const MappedRegion& region, bool isRegularFile) {
    if (!isRegularFile || region.path.empty() || region.path.front() != '/') return false;
    constexpr std::string_view deleted = " (deleted)";
    // The kernel appends this suffix to the path of a mapping whose file has been unlinked.
    if (region.path.size() >= deleted.size() &&
        region.path.compare(region.path.size() - deleted.size(), deleted.size(), deleted) == 0)
        return false;
    // The last letter must be 'p', a private mapping; shared ones are refused. Execute permission
    // does not matter, so both code and read-only data qualify.
    if (region.permissions.size() != 4 || region.permissions[0] != 'r' || region.permissions[1] == 'w' ||
        region.permissions[3] != 'p')
        return false;
    if (region.rss <= 0 || region.privateDirty != 0 || region.anonymous != 0 || region.swap != 0 ||
        region.locked != 0)
        return false;
    // Device memory, locked pages and mappings that may become writable are left alone.
    std::istringstream flags(region.flags);
    // Flags are compared as whole two-letter tokens, so letters that straddle two neighbouring
    // flags cannot match.
    for (std::string flag; flags >> flag;)
        if (flag == "io" || flag == "pf" || flag == "lo" || flag == "wr" || flag == "ht" || flag == "um" ||
            flag == "uw")
            return false;
    return true;
}

std::vector<AddressRange> ReleasableRanges(const std::vector<MappedRegion>& regions,
                                           const std::vector<bool>& regularFile,
                                           std::vector<AddressRange> neverWritten, uintptr_t pageSize) {
    // Sorting the by-value copy leaves the caller's list alone and is what allows the early
    // `break` below.
    std::sort(neverWritten.begin(), neverWritten.end(),
              [](const AddressRange& a, const AddressRange& b) { return a.start < b.start; });
    std::vector<AddressRange> out;
    for (size_t i = 0; i < regions.size(); ++i) {
        const MappedRegion& region = regions[i];
        // A region with no matching entry in `regularFile` counts as not regular and is skipped.
        if (!IsCleanFileMapping(region, i < regularFile.size() && regularFile[i])) continue;
        for (const AddressRange& segment : neverWritten) {
            // Segments are in start order, so once one begins at or past the region's end, the
            // later ones do too.
            if (segment.start >= region.end) break;
            // A segment's pages are mapped whole, with its rights: its first and last page belong
            // to it (a page shared with a writable neighbour would be in that one's mapping).
            const uintptr_t start = std::max(segment.start / pageSize * pageSize, region.start);
            // With 4096-byte pages, a segment 0x1234 to 0x5678 grows to 0x1000 to 0x6000, then is
            // clipped to the region. A segment that lies wholly below the region ends up with
            // `end` no greater than `start` and is dropped by the next line.
            const uintptr_t end = std::min((segment.end + pageSize - 1) / pageSize * pageSize, region.end);
            if (start < end) out.push_back({start, end});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const AddressRange& a, const AddressRange& b) { return a.start < b.start; });
    return out;
}

#if defined(VX_RESIDENT_PAGES)
namespace {

// Whether an object's dynamic section asks for text relocations (its code is written at load).
bool HasTextRelocations(const dl_phdr_info& info) {
    // The request can appear in two forms, a DT_TEXTREL entry or the DF_TEXTREL bit inside
    // DT_FLAGS, so both are checked. `dlpi_addr` is the object's load offset, which turns the
    // header's virtual address into a real one.
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        if (ph.p_type != PT_DYNAMIC) continue;
        for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL;
             ++d)
            if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
    }
    return false;
}

// Callback for `dl_iterate_phdr`, with `data` pointing at the output vector. It returns 0 even for
// a skipped object, because a non-zero result would end the walk over the remaining objects.
int CollectSegments(dl_phdr_info* info, size_t, void* data) {
    auto& out = *static_cast<std::vector<AddressRange>*>(data);
    if (HasTextRelocations(*info)) return 0;
    std::vector<AddressRange> relro;
    // The relocated ranges are gathered in a pass of their own, since the second loop needs them
    // all before it can cut up any segment.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_GNU_RELRO)
            relro.push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        // A segment with no bytes in the file has nothing that could be read back from it.
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || ph.p_filesz == 0) continue;
        // Uses the size in the file, not in memory, so any zero-filled tail stays out of the
        // range.
        AddressRange segment{info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_filesz};
        // A read-only segment that the loader relocates first: only what lies outside that.
        for (const AddressRange& r : relro) {
            if (r.end <= segment.start || r.start >= segment.end) continue;
            // Keeps the piece before the relocated range and carries on with what follows it.
            // Segment 0 to 100 with range 40 to 60 emits 0 to 40 and continues as 60 to 100; with
            // range 40 to 120 the start is capped at 100 and nothing more is emitted.
            if (r.start > segment.start) out.push_back({segment.start, r.start});
            segment.start = std::min(segment.end, r.end);
        }
        if (segment.start < segment.end) out.push_back(segment);
    }
    return 0;
}

}  // namespace
#endif

// An empty result makes `ReleasableRanges` return nothing, so no page is given back.
std::vector<AddressRange> NeverWrittenSegments() {
    std::vector<AddressRange> segments;
#if defined(VX_RESIDENT_PAGES)
    dl_iterate_phdr(CollectSegments, &segments);
#endif
    return segments;
}

bool CanReleasePages() {
#if defined(VX_RESIDENT_PAGES)
    return true;
#else
    return false;
#endif
}

PageRelease ReleaseCleanFilePages() {
    PageRelease release;
#if defined(VX_RESIDENT_PAGES)
    // The segments first: a library that comes while the map is read is then left alone.
    const std::vector<AddressRange> segments = NeverWrittenSegments();
    std::ifstream in("/proc/self/smaps");
    // Without the map no mapping can be shown to be clean, so the result stays at zero.
    if (!in) return release;
    std::stringstream text;
    // Copies the stream to its end instead of sizing a buffer first, because proc files report a
    // size of 0.
    text << in.rdbuf();
    const std::vector<MappedRegion> regions = ParseSmaps(text.str());
    std::vector<bool> regular(regions.size(), false);
    for (size_t i = 0; i < regions.size(); ++i) {
        struct stat info {};
        const std::string& path = regions[i].path;
        // The path test comes first, so anonymous memory and names like "[heap]" never reach
        // `stat`. A `stat` that fails also leaves the region marked as not regular.
        regular[i] =
            !path.empty() && path.front() == '/' && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (const AddressRange& range : ReleasableRanges(regions, regular, segments, page)) {
        // The addresses stay mapped; the next access faults the page in from the file again. On a
        // private page that had been modified this call would discard the changes, which is why
        // the ranges are filtered so strictly. A range the kernel refuses is skipped and not
        // counted.
        if (madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_DONTNEED) != 0)
            continue;
        ++release.regions;
        // Counts address space: a range of 0x5000 bytes adds 20.
        release.kilobytes += (range.end - range.start) / 1024;
    }
#endif
    return release;
}

}  // namespace vx
