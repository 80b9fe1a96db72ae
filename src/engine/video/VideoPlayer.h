#pragma once
// A video on an object: plays a local video file into a render texture, frame by frame at the
// video's own frame rate in game time (so a paused or slowed game holds or slows the picture).
// The decoding is the run's VideoPlayerService (FFmpeg on a worker thread on the desktop; the
// same in headless runs, which decode every frame but upload nothing to a GPU).
//
//   source       `url`: the file to play (a path; "file://" in front is allowed). Set it, then Play().
//   target       `targetTexture`: the render texture the frames are written into, scaled to its size.
//   looping      `isLooping`: after the last frame the video starts again (the default).
//   silent       `audioOutputMode` None: promotion clips never make a sound (no other mode exists).
//   on activate  `playOnAwake`: plays by itself whenever its object becomes active with a source.
//   size         width() and height(): the video's own size in pixels once it is open and its
//                first frame decoded; 0 before, after Stop(), and for a file that cannot be played.
//
// Deactivating the object stops the video (it starts again from the beginning). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Texture.h"
#include "platform/VideoPlayer.h"

namespace vx {

enum class VideoAudioOutputMode { None = 0 };

class VideoPlayer : public Component {
public:
    ~VideoPlayer() override;

    void Play();
    void Stop();
    bool isPlaying() const { return m_playback != nullptr; }

    int width() const;
    int height() const;
    /// Frames shown since Play.
    long long framesShown() const { return m_framesShown; }
    /// The playback under way (null when stopped), for what the component does not show.
    const VideoPlayback* playback() const { return m_playback.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    std::string url;
    std::shared_ptr<RenderTexture> targetTexture;
    bool isLooping = true;
    bool playOnAwake = true;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::None;

private:
    void ShowDueFrame();

    std::unique_ptr<VideoPlayback> m_playback;
    std::vector<uint8_t> m_pixels;
    double m_playSeconds = 0;
    long long m_framesShown = 0;
};

}  // namespace vx
