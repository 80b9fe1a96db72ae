#pragma once
// Pages of the program's files that are resident only because something once read them.
//
// Loading a library reads its relocation and symbol tables and runs its start-up code; a large
// library (software GL's shader compiler, say) leaves tens of megabytes of such pages mapped
// that nothing reads again. They are clean copies of the file: giving their mappings back
// (madvise MADV_DONTNEED) costs nothing but a minor fault for any page that is read again,
// which the kernel then maps from its page cache as before.
//
// Two checks, both needed: the address must lie in a segment that a loaded object's program
// headers say is never written (not writable, outside the part the loader relocates and then
// makes read-only, and no object with text relocations), so that a library being loaded on
// another thread at that moment loses nothing; and the mapping there must be certainly clean
// at the time: a regular file's, not writable, with no private dirty, anonymous (copied on
// write), swapped or locked pages, and no device memory.
//
// Linux only; elsewhere (the web build) the release does nothing. Any thread; the release reads
// /proc/self/smaps, a few milliseconds. A library unloaded while a release runs could in
// principle be replaced at the same addresses before it ends; the game unloads none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

/// One mapping of the process, as /proc/self/smaps describes it (sizes in kB).
struct MappedRegion {
    uintptr_t start = 0, end = 0;
    std::string permissions;  // "r-xp" and the like
    std::string path;         // empty for anonymous memory; "[heap]", "[stack]" and the like
    long rss = 0, privateDirty = 0, anonymous = 0, swap = 0, locked = 0;
    std::string flags;  // the VmFlags line: "rd ex mr mw me"
};

/// The mappings of an smaps text, in its order. Lines it does not know are passed by.
std::vector<MappedRegion> ParseSmaps(std::string_view text);

/// An address range [start, end).
struct AddressRange {
    uintptr_t start = 0, end = 0;
    bool operator==(const AddressRange&) const = default;
};

/// Whether a mapping's resident pages are clean file pages that may be given back.
/// `isRegularFile` says whether its path names a regular file (not a device, socket or the like).
bool IsCleanFileMapping(const MappedRegion& region, bool isRegularFile);

/// The parts of the clean mappings among `regions` that lie in `neverWritten` (sorted or not),
/// each segment taken to whole pages of `pageSize`, in address order.
std::vector<AddressRange> ReleasableRanges(const std::vector<MappedRegion>& regions,
                                           const std::vector<bool>& regularFile,
                                           std::vector<AddressRange> neverWritten, uintptr_t pageSize);

/// The segments of the loaded objects that are never written (see above), from their program
/// headers. Empty where that cannot be known.
std::vector<AddressRange> NeverWrittenSegments();

/// What one release gave back.
struct PageRelease {
    size_t regions = 0;
    size_t kilobytes = 0;  // the size of the ranges given back (resident or not)
};

/// Whether this platform can give pages back (Linux); elsewhere a release does nothing.
bool CanReleasePages();

/// Gives back the resident pages of every clean file mapping of this process.
PageRelease ReleaseCleanFilePages();

}  // namespace vx
