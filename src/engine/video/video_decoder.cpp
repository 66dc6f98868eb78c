/*
 * Decodes the video stream of a file with FFmpeg and converts its pictures to RGBA. The
 * constructor opens the file, picks a stream and prepares decoder, converter and buffers, or
 * throws. `NextFrame` then alternates between asking the decoder for a picture and feeding it
 * packets, until both file and decoder are exhausted. `State` owns the FFmpeg objects and
 * remembers how far the ending has come, so pictures can only be read forwards.
 */
#include "engine/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "core/error.h"
#include "core/format.h"

namespace Brask::Engine {
namespace {

String Describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return String(std::string_view(text));
}

}  // namespace

// The pointers start as null, and FFmpeg's free functions accept that. A constructor that throws
// halfway therefore still releases what it had obtained, through `m_state`.
struct VideoDecoder::State {
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    SwsContext* Scaler = nullptr;
    AVPacket* Packet = nullptr;
    AVFrame* Frame = nullptr;
    int Stream = -1;
    bool Drained = false;
    bool Ended = false;

    ~State() {
        sws_freeContext(Scaler);
        av_frame_free(&Frame);
        av_packet_free(&Packet);
        avcodec_free_context(&Codec);
        avformat_close_input(&Format);
    }
};

VideoDecoder::VideoDecoder(const String& path) : m_state(std::make_unique<State>()) {
    // The decoder's own messages would bypass the engine's log; what goes wrong is thrown and logged by the caller.
    av_log_set_level(AV_LOG_QUIET);
    State& s = *m_state;
    if (const int code = avformat_open_input(&s.Format, path.CStr(), nullptr, nullptr); code < 0)
        throw IoError(Format("Cannot open the video \"{0}\": {1}", path, Describe(code)).Str());
    if (const int code = avformat_find_stream_info(s.Format, nullptr); code < 0)
        throw FormatError(Format("The video \"{0}\" cannot be read: {1}", path, Describe(code)).Str());
    const AVCodec* codec = nullptr;
    // The two -1 arguments ask for no particular stream and no related one; the call also supplies
    // the decoder that suits its choice.
    s.Stream = av_find_best_stream(s.Format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (s.Stream < 0 || !codec) throw FormatError(Format("\"{0}\" holds no video that can be decoded", path).Str());
    s.Codec = avcodec_alloc_context3(codec);
    if (!s.Codec) throw FormatError("Out of memory for a video decoder");
    // Must precede opening, because the decoder takes the picture size and its setup data from
    // these parameters.
    avcodec_parameters_to_context(s.Codec, s.Format->streams[s.Stream]->codecpar);
    if (const int code = avcodec_open2(s.Codec, codec, nullptr); code < 0)
        throw FormatError(Format("The video \"{0}\" cannot be decoded: {1}", path, Describe(code)).Str());
    // The limit bounds a picture to 8192 * 8192 * 4 bytes, which is 256 MiB, and keeps the `int`
    // row length in `NextFrame` small.
    if (s.Codec->width <= 0 || s.Codec->height <= 0 || s.Codec->width > 8192 || s.Codec->height > 8192)
        throw FormatError(Format("The video \"{0}\" has no usable size", path).Str());
    // Both sizes are the same, so only the pixel format changes.
    s.Scaler = sws_getContext(s.Codec->width, s.Codec->height, s.Codec->pix_fmt, s.Codec->width, s.Codec->height,
                              AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    s.Packet = av_packet_alloc();
    s.Frame = av_frame_alloc();
    if (!s.Scaler || !s.Packet || !s.Frame)
        throw FormatError(Format("The video \"{0}\" cannot be converted", path).Str());
}

VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::Width() const {
    return m_state->Codec->width;
}
int VideoDecoder::Height() const {
    return m_state->Codec->height;
}

double VideoDecoder::FrameRate() const {
    const AVRational rate = m_state->Format->streams[m_state->Stream]->avg_frame_rate;
    // An unknown rate may have a zero denominator, so both parts are tested before dividing;
    // 30000/1001 gives about 29.97.
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
}

bool VideoDecoder::NextFrame(Bytes& rgba) {
    State& s = *m_state;
    while (!s.Ended) {
        // Asked before any packet is read, because one packet may yield several pictures and those
        // left over are handed out by later calls.
        const int received = avcodec_receive_frame(s.Codec, s.Frame);
        if (received == 0) {
            // Sized only when there is a picture, so `rgba` is untouched when the result is false.
            // A picture of 1920 by 1080 takes 8,294,400 bytes.
            rgba.resize(static_cast<size_t>(Width()) * Height() * 4);
            // RGBA is packed, so only the first plane and its stride are used.
            uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
            int strides[4] = {Width() * 4, 0, 0, 0};
            sws_scale(s.Scaler, s.Frame->data, s.Frame->linesize, 0, Height(), planes, strides);
            av_frame_unref(s.Frame);
            return true;
        }
        // Anything but a request for more input ends the video, be it the regular end or an error.
        // `Ended` stays set, so later calls return false at once.
        if (received == AVERROR_EOF || (received != AVERROR(EAGAIN))) {
            s.Ended = true;
            break;
        }
        // After the end was signalled there is nothing left to feed, so another request for input
        // must not keep the loop going.
        if (s.Drained) {
            s.Ended = true;
            break;
        }
        // The decoder wants more: the next packet of the video stream, or the end.
        const int read = av_read_frame(s.Format, s.Packet);
        if (read < 0) {
            // A null packet makes the decoder give out the pictures it still holds back, which the
            // following rounds receive. A read error is handled like the end of the file.
            avcodec_send_packet(s.Codec, nullptr);
            s.Drained = true;
            continue;
        }
        // Packets of other streams, such as sound, are skipped. If the decoder refuses a packet,
        // the loop ends after the packet is released.
        if (s.Packet->stream_index == s.Stream && avcodec_send_packet(s.Codec, s.Packet) < 0) s.Ended = true;
        // Each packet read holds a reference to its data, which must be dropped before the next
        // read reuses `Packet`.
        av_packet_unref(s.Packet);
    }
    return false;
}

}  // namespace Brask::Engine
