/*
 * Draws each picture straight into a YUV frame, encodes it and muxes the packets into an MP4 file,
 * all within one call. The steps depend on their order: the encoder is opened before its
 * parameters are copied to the stream, the header comes before the packets, and the trailer comes
 * after the encoder is drained. A failure after the setup leaves through the shared cleanup and
 * returns its reason; a partly written file stays on disk.
 */
#pragma once
// Writes short MP4 clips for the video tests and the promotion demo with FFmpeg's own MPEG-4
// encoder: a colour gradient with a white square that moves across the picture, so that every
// frame differs from the one before. No video is ever downloaded.

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace vx::test_support {

// The defaults give one second of video: 30 frames at 30 per second.
struct ClipSpec {
    int width = 320;
    int height = 180;
    int frames = 30;
    int fps = 30;
};

/// Writes the clip to `file`; "" on success, else the reason.
inline std::string WriteClip(const std::string& file, const ClipSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return "no MPEG-4 encoder";
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", file.c_str()) < 0 || !format)
        return "cannot make an MP4 file";
    std::string error;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Sends one frame and writes the packets that are ready, possibly none. A null frame drains
    // what the encoder still holds.
    auto write = [&](AVFrame* f) {
        if (avcodec_send_frame(encoder, f) < 0) return false;
        while (avcodec_receive_packet(encoder, packet) == 0) {
            // Writing the header may change the stream's time base. If 1/30 became 1/15360, a
            // timestamp of 1 would have to become 512.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    };
    // Runs once; break serves as the jump to the cleanup below.
    do {
        encoder->width = spec.width;
        encoder->height = spec.height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = AVRational{1, spec.fps};
        encoder->framerate = AVRational{spec.fps, 1};
        encoder->gop_size = 10;
        encoder->bit_rate = 800000;
        // Such a container stores the codec headers once for the whole file, and the encoder must
        // know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(encoder, codec, nullptr) < 0) {
            error = "cannot open the encoder";
            break;
        }
        avcodec_parameters_from_context(stream->codecpar, encoder);
        stream->time_base = encoder->time_base;
        stream->avg_frame_rate = encoder->framerate;
        if (avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) {
            error = "cannot write " + file;
            break;
        }
        if (avformat_write_header(format, nullptr) < 0) {
            error = "cannot write the header";
            break;
        }
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = spec.width;
        frame->height = spec.height;
        if (av_frame_get_buffer(frame, 0) < 0) {
            error = "out of memory";
            break;
        }
        bool ok = true;
        for (int i = 0; i < spec.frames && ok; ++i) {
            // The encoder may still hold a reference to the last picture's buffer, so it must not
            // be overwritten in place.
            av_frame_make_writable(frame);
            const int square = std::max(8, spec.height / 4);
            // With the defaults the square is 45 wide and sx runs from 0 to 275, about 9 pixels a
            // frame. A single frame would divide by zero, hence the test.
            const int sx = spec.frames > 1 ? (spec.width - square) * i / (spec.frames - 1) : 0;
            const int sy = (spec.height - square) / 2;
            for (int y = 0; y < spec.height; ++y)
                for (int x = 0; x < spec.width; ++x) {
                    const bool inSquare = x >= sx && x < sx + square && y >= sy && y < sy + square;
                    // Rows are linesize apart, which can exceed the width because of padding.
                    frame->data[0][y * frame->linesize[0] + x] =
                        static_cast<uint8_t>(inSquare ? 235 : 40 + (x * 120) / spec.width);
                }
            // In YUV420P the two colour planes have half the width and half the height.
            for (int y = 0; y < spec.height / 2; ++y)
                for (int x = 0; x < spec.width / 2; ++x) {
                    frame->data[1][y * frame->linesize[1] + x] =
                        static_cast<uint8_t>(90 + (y * 80) / spec.height);
                    frame->data[2][y * frame->linesize[2] + x] =
                        static_cast<uint8_t>(200 - (x * 100) / spec.width);
                }
            // Counted in units of 1/fps, so frame 15 at 30 fps is shown at half a second.
            frame->pts = i;
            ok = write(frame);
        }
        if (!ok || !write(nullptr)) {
            error = "cannot encode the frames";
            break;
        }
        if (av_write_trailer(format) < 0) error = "cannot finish the file";
    } while (false);
    // The file must be closed before the context that holds its handle is freed.
    if (format->pb) avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(format);
    return error;
}

}  // namespace vx::test_support
