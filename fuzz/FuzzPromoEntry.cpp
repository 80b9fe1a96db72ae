// A cross-promotion entry from the remote configuration, and the cache name of its video: the
// entry split into its fields (its length bounded), then the name that a direct link or a
// video-site identifier would be cached under, and the resolver's JSON output for that video.

#include "FuzzSupport.h"
#include "platform/YtDlpStreamResolver.h"
#include "services/CrossPromo.h"
#include "services/PromoVideoCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(vx::fuzz::AsText(data, size));
    std::string refusal;
    if (auto entry = vx::CrossPromo::ParseEntry(text, &refusal)) {
        const bool site = entry->wwwUseYouTube == "true";
        (void)vx::CrossPromo::CacheNameRefusal(entry->wwwVideoLink, site);
        const std::string name = vx::PromoVideoCache::LastSegment(entry->wwwVideoLink);
        // A name that passes is one file directly in the folder, never a path.
        if (vx::PromoVideoCache::Refusal(name).empty() && name.find('/') != std::string::npos)
            __builtin_trap();
    }
    (void)vx::YtDlpStreamResolver::ParseOutput(text);
    return 0;
}
