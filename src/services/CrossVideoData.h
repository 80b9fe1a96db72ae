#pragma once
// One promotion entry: a game of ours that the cross-promotion window shows. Every field is a
// text, empty when the record is made; the remote entry text fills them (CrossPromo::ParseRemote).

#include <string>

namespace vx {

struct CrossVideoData {
    /// The promoted game's display name.
    std::string wwwName;
    /// Its Android application identifier: completes the store link, reported as "game_id".
    std::string wwwAndriodGameID;
    /// Its numeric identifier in the iOS store.
    std::string wwwiOSGameID;
    /// The video: a direct link to a video file, or the video site's identifier of the video.
    std::string wwwVideoLink;
    /// Exactly "true" when `wwwVideoLink` is a video-site identifier; anything else: a direct link.
    std::string wwwUseYouTube;
};

}  // namespace vx
