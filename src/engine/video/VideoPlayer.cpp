/*
 * Plays a video by a running clock: each update adds the game time step and asks the open playback
 * for the picture due, which goes into the target texture if there is one. Playing opens a new
 * playback at time zero; stopping drops it, after which updates do nothing and the size reads 0.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "platform/Services.h"
#include "platform/VideoPlayer.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<VideoPlayer>("VideoPlayer")
                              .Field("url", &VideoPlayer::url)
                              .Field("isLooping", &VideoPlayer::isLooping)
                              .Field("playOnAwake", &VideoPlayer::playOnAwake)
                              .Done();

constexpr int c_defaultSize = 256;

}  // namespace

VideoPlayer::~VideoPlayer() = default;

int VideoPlayer::width() const {
    return m_playback ? m_playback->width() : 0;
}
int VideoPlayer::height() const {
    return m_playback ? m_playback->height() : 0;
}

void VideoPlayer::Play() {
    // Comes before the checks, so a call that returns early still ends the previous playback.
    Stop();
    if (url.empty() || !isActiveAndEnabled()) return;
    auto* service = Services::Get<VideoPlayerService>();
    if (!service) {
        Debug::LogWarning("No video playback in this build: " + url + " is not shown");
        return;
    }
    std::string file = url.starts_with("file://") ? url.substr(7) : url;
    const int w = targetTexture ? targetTexture->width() : c_defaultSize;
    const int h = targetTexture ? targetTexture->height() : c_defaultSize;
    m_playback = service->Open(file, w, h);
    m_playSeconds = 0;
    m_framesShown = 0;
    ShowDueFrame();  // the first frame shows as soon as it is decoded
}

void VideoPlayer::Stop() {
    m_playback.reset();
    m_playSeconds = 0;
}

void VideoPlayer::OnEnable() {
    if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::Update() {
    if (!m_playback) return;
    m_playSeconds += Time::deltaTime();
    ShowDueFrame();
}

void VideoPlayer::ShowDueFrame() {
    // 90 frames at 30 per second stop advancing at 3.0 seconds; a count or rate of 0 skips this
    // test, avoiding a division by zero.
    if (!isLooping && m_playback->frameCount() > 0 && m_playback->frameRate() > 0 &&
        m_playSeconds >= static_cast<double>(m_playback->frameCount()) / m_playback->frameRate()) {
        return;  // held on its last frame
    }
    // A frame counts as shown even without a target.
    if (m_playback->Advance(m_playSeconds, m_pixels)) {
        ++m_framesShown;
        if (targetTexture) targetTexture->WritePixels(m_pixels);
    }
}

}  // namespace vx
