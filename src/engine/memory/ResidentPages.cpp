#include "engine/memory/ResidentPages.h"

#include <charconv>
#include <fstream>
#include <sstream>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <sys/stat.h>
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
    if (dash == std::string_view::npos || space == std::string_view::npos || dash > space) return false;
    uintptr_t start = 0, end = 0;
    if (std::from_chars(line.data(), line.data() + dash, start, 16).ptr != line.data() + dash) return false;
    if (std::from_chars(line.data() + dash + 1, line.data() + space, end, 16).ptr != line.data() + space)
        return false;
    // Then: permissions, offset, device, inode, and the path (which may hold spaces).
    std::string_view rest = line.substr(space + 1);
    std::string_view fields[4];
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
        const bool keyLine =
            colon != std::string_view::npos && (space == std::string_view::npos || colon < space);
        if (!keyLine) {
            MappedRegion next;
            if (!ParseHeader(line, next)) continue;
            regions.push_back(std::move(next));
            continue;
        }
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

bool IsCleanFileMapping(const MappedRegion& region, bool isRegularFile) {
    if (!isRegularFile || region.path.empty() || region.path.front() != '/') return false;
    constexpr std::string_view deleted = " (deleted)";
    if (region.path.size() >= deleted.size() &&
        region.path.compare(region.path.size() - deleted.size(), deleted.size(), deleted) == 0)
        return false;
    if (region.permissions.size() != 4 || region.permissions[0] != 'r' || region.permissions[1] == 'w' ||
        region.permissions[3] != 'p')
        return false;
    if (region.rss <= 0 || region.privateDirty != 0 || region.anonymous != 0 || region.swap != 0 ||
        region.locked != 0)
        return false;
    // Device memory, locked pages and mappings that may become writable are left alone.
    std::istringstream flags(region.flags);
    for (std::string flag; flags >> flag;)
        if (flag == "io" || flag == "pf" || flag == "lo" || flag == "wr" || flag == "ht" || flag == "um" ||
            flag == "uw")
            return false;
    return true;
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
    std::ifstream in("/proc/self/smaps");
    if (!in) return release;
    std::stringstream text;
    text << in.rdbuf();
    for (const MappedRegion& region : ParseSmaps(text.str())) {
        struct stat info {};
        const bool regular =
            !region.path.empty() && stat(region.path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        if (!IsCleanFileMapping(region, regular)) continue;
        if (madvise(reinterpret_cast<void*>(region.start), region.end - region.start, MADV_DONTNEED) != 0)
            continue;
        ++release.regions;
        release.kilobytes += static_cast<size_t>(region.rss);
    }
#endif
    return release;
}

}  // namespace vx
