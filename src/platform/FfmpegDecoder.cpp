/*
 * Decodes a local video in a loop on a worker thread and hands RGBA pictures to the caller's
 * thread through a bounded queue. The constructor starts the worker, which goes through Run() into
 * Decode(); each picture passes from drain to convert to Push(), which blocks while the queue is
 * full until Advance() takes the due ones. The mutex guards the queue and the failure text, while
 * size, rate, counts and flags are atomics. Errors end Decode() through Fail(), after which
 * nothing more is queued. The stop flag releases a waiting Push() and interrupts FFmpeg's reads,
 * which lets the destructor join.
 */
#include "platform/FfmpegDecoder.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vx {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg polls this during blocking reads, and a nonzero answer makes the read give up. It runs on
// the worker and takes no lock, as the flag is atomic.
int Interrupted(void* opaque) {
    return static_cast<FfmpegPlayback*>(opaque)->stopping() ? 1 : 0;
}

// The FFmpeg calls null the pointer they are given; here that is only the parameter's copy, which
// is enough because unique_ptr drops its own.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ScaleCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

}  // namespace

FfmpegPlayback::FfmpegPlayback(std::string file, int outWidth, int outHeight, int maxSide)
    : m_file(std::move(file)),
      m_outWidth(std::max(1, outWidth)),
      m_outHeight(std::max(1, outHeight)),
      m_maxSide(std::max(1, maxSide)) {
    // Started in the body, once every member exists, because the worker uses the mutex, the queue
    // and the atomics at once.
    m_worker = std::thread([this] { Run(); });
}

FfmpegPlayback::~FfmpegPlayback() {
    {
        // Under the lock, so a worker about to wait for room in the queue sees it.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

// The reason is stored before the flag is set, so a thread that sees m_failed finds the text. The
// size goes back to 0 because a failure can also come after pictures were shown; those still
// queued stay available to Advance().
void FfmpegPlayback::Fail(std::string reason) {
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(reason);
    }
    m_width = 0;
    m_height = 0;
    m_failed = true;
    m_changed.notify_all();
}

bool FfmpegPlayback::WaitForFirstFrame(double maxSeconds) {
    std::unique_lock lock(m_mutex);
    // True means a picture or a failure, so the caller has to ask failed() to tell them apart; a
    // timeout gives false. The frame count covers a queue that is empty again after a whole pass.
    m_changed.wait_for(lock, std::chrono::duration<double>(std::max(0.0, maxSeconds)),
                       [this] { return m_failed || m_stopping || !m_queue.empty() || m_frameCount > 0; });
    return m_failed || !m_queue.empty() || m_frameCount > 0;
}

bool FfmpegPlayback::Push(Frame frame) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || m_queue.size() < c_framesAhead; });
    if (m_stopping) return false;
    m_queue.push_back(std::move(frame));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

// Due pictures are taken in order and only the last survives: with times 0, 0.04 and 0.08 queued,
// playSeconds 0.05 takes two, leaves the 0.04 one in rgba and keeps 0.08 queued. When none is due,
// rgba is untouched and the result is false.
bool FfmpegPlayback::Advance(double playSeconds, std::vector<uint8_t>& rgba) {
    if (m_failed && !m_failureLogged) {
        m_failureLogged = true;
        std::lock_guard lock(m_mutex);
        spdlog::warn("Cannot play the video {}: {}", m_file, m_failure);
    }
    bool shown = false;
    {
        std::lock_guard lock(m_mutex);
        while (!m_queue.empty() && m_queue.front().time <= playSeconds + 1e-6) {
            // Swapping keeps the time under the lock short, as no pixels are copied; the caller's
            // old buffer goes away with the popped entry.
            rgba.swap(m_queue.front().rgba);
            m_queue.pop_front();
            shown = true;
        }
    }
    if (shown) m_changed.notify_all();
    return shown;
}

void FfmpegPlayback::Run() {
    // An exception that left the thread function would end the whole program, so running out of
    // memory, for one, becomes an ordinary failure here.
    try {
        Decode();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void FfmpegPlayback::Decode() {
    // Allocated by hand so that the interrupt callback and the stream limit already hold while the
    // file is being opened.
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return Fail("out of memory");
    raw->interrupt_callback.callback = &Interrupted;
    raw->interrupt_callback.opaque = this;
    raw->max_streams = c_maxStreams;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    int rc = avformat_open_input(&raw, m_file.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return Fail(AvError(rc));  // avformat_open_input frees the context on failure
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if ((rc = avformat_find_stream_info(format.get(), nullptr)) < 0) return Fail(AvError(rc));

    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return Fail("no video stream");
    AVStream* stream = format->streams[index];
    // The decoder's buffers grow with the picture: a huge one is refused before they exist.
    auto tooLarge = [this](int w, int h) { return w > m_maxSide || h > m_maxSide; };
    auto sizeText = [this](int w, int h) {
        return "the video is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " +
               std::to_string(m_maxSide) + " pixels a side";
    };
    if (tooLarge(stream->codecpar->width, stream->codecpar->height))
        return Fail(sizeText(stream->codecpar->width, stream->codecpar->height));
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;

    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder) return Fail("out of memory");
    if ((rc = avcodec_parameters_to_context(decoder.get(), stream->codecpar)) < 0) return Fail(AvError(rc));
    decoder->thread_count = 1;
    // FFmpeg's own cap on a picture's buffer as a second guard (its count includes padding).
    decoder->max_pixels = static_cast<int64_t>(m_maxSide) * m_maxSide * 4;
    if ((rc = avcodec_open2(decoder.get(), codec, nullptr)) < 0) return Fail(AvError(rc));

    // The average rate comes first, then the stream's base rate, then 25. The result is never 0,
    // which the divisions by fps below rely on.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    m_frameRate = fps;
    const double timeBase = av_q2d(stream->time_base);

    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<SwsContext, ScaleCloser> scaler;
    if (!packet || !frame) return Fail("out of memory");

    const size_t rowBytes = static_cast<size_t>(m_outWidth) * 4;
    std::vector<uint8_t> scaled(rowBytes * static_cast<size_t>(m_outHeight));
    double loopOffset = 0;     // play time at which the current pass began
    double passEnd = 0;        // play time just after the last frame of this pass
    long long passFrames = 0;  // frames of this pass
    long long decodedTotal = 0;
    bool havePassStart = false;
    double passStartPts = 0;

    // False ends Decode(), either after a Fail() or because Push() saw the stop. A picture without
    // a size is skipped and not counted.
    auto convert = [&](AVFrame* f) -> bool {
        if (f->width <= 0 || f->height <= 0) return true;
        if (tooLarge(f->width, f->height)) {
            Fail(sizeText(f->width, f->height));
            return false;
        }
        // sws_getCachedContext returns the same context or frees it and makes a new one, so
        // ownership is released to it first; otherwise reset() would free a context still in use.
        scaler.reset(sws_getCachedContext(scaler.release(), f->width, f->height,
                                          static_cast<AVPixelFormat>(f->format), m_outWidth, m_outHeight,
                                          AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler) {
            Fail("cannot convert the pictures");
            return false;
        }
        uint8_t* dst[4] = {scaled.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(rowBytes), 0, 0, 0};
        sws_scale(scaler.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
        if (decodedTotal == 0) {
            m_width = f->width;
            m_height = f->height;
        }
        int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        double seconds = pts != AV_NOPTS_VALUE ? pts * timeBase : static_cast<double>(passFrames) / fps;
        if (!havePassStart) {
            havePassStart = true;
            passStartPts = seconds;
        }
        double time = loopOffset + std::max(0.0, seconds - passStartPts);
        // A frame time that does not move forward (missing timestamps) follows the frame rate.
        if (passFrames > 0 && time < passEnd - 0.5 / fps) time = passEnd;
        // At 25 fps a frame at 0.04 puts passEnd at 0.08. A next frame before 0.06 is moved to
        // 0.08, while one at 0.07 keeps its time.
        passEnd = time + 1.0 / fps;
        ++passFrames;
        ++decodedTotal;
        Frame out;
        out.time = time;
        out.rgba.resize(scaled.size());
        // Bottom row first, as textures hold their pixels.
        for (int y = 0; y < m_outHeight; ++y)
            std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rowBytes,
                        scaled.data() + static_cast<size_t>(m_outHeight - 1 - y) * rowBytes, rowBytes);
        return Push(std::move(out));
    };

    // One packet can yield no picture or several, so the decoder is emptied after each send; true
    // means go on reading.
    auto drain = [&]() -> bool {
        for (;;) {
            int r = avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return true;  // a damaged frame: go on with the next packet
            bool ok = convert(frame.get());
            av_frame_unref(frame.get());
            if (!ok) return false;
        }
    };

    while (!m_stopping) {
        rc = av_read_frame(format.get(), packet.get());
        if (rc >= 0) {
            if (packet->stream_index == index) {
                avcodec_send_packet(decoder.get(), packet.get());  // errors: a damaged packet is skipped
                av_packet_unref(packet.get());
                if (!drain()) return;
            } else {
                av_packet_unref(packet.get());
            }
            continue;
        }
        // An interrupted read also lands here, and must not be taken for the end of the file.
        if (m_stopping) return;
        // The end of the file (or a read error, which ends the pass the same way).
        avcodec_send_packet(decoder.get(), nullptr);
        // The null packet above makes the decoder give out the pictures it still holds back;
        // without it the last ones of each pass would be lost.
        if (!drain()) return;
        if (passFrames == 0)
            return Fail(decodedTotal == 0 ? "no picture could be decoded" : "the video stopped decoding");
        if (m_loops == 0) m_frameCount = passFrames;
        // The next pass continues the clock: 50 evenly timed frames at 25 fps end at 2.0, so its
        // first picture is due at 2.0.
        loopOffset = passEnd;
        passFrames = 0;
        havePassStart = false;
        if ((rc = av_seek_frame(format.get(), index,
                                stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                                AVSEEK_FLAG_BACKWARD)) < 0)
            return Fail("cannot start the video again: " + AvError(rc));
        // After the null packet the decoder accepts no more input until it is flushed, so this has
        // to come before the next pass sends packets.
        avcodec_flush_buffers(decoder.get());
        ++m_loops;
    }
}

}  // namespace vx

extern "C" __attribute__((visibility("default"))) vx::VideoPlayback* vx_ffmpeg_open_playback(const char* file,
                                                                                             int outWidth,
                                                                                             int outHeight,
                                                                                             int maxSide) {
    // FFmpeg's own console chatter ("moov atom not found") would repeat what the game logs once.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    // A null name becomes an empty path, since std::string cannot be built from null; the open
    // then fails on the worker and is reported through failed().
    return new vx::FfmpegPlayback(file ? file : "", outWidth, outHeight, maxSide);
}
