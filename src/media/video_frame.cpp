/*
 * Decodes a file's first video frame into an RGB QImage scaled down to fit maxSize. The file is
 * opened and probed, the best video stream is chosen, a decoder is opened for it, and packets are
 * fed until a frame comes out. The frame is then converted and scaled by swscale. Each libav
 * object is held by a unique_ptr with its own deleter, so every early return frees what was
 * allocated, and any failure gives a null QImage.
 */
#include "media_functions.h"
#include "movie_tag_boxes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {
// The libav free functions take a pointer to the pointer, so each deleter passes the address of
// its local copy.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Decodes packets of one stream until a frame comes out; a damaged file gives up after a
// bounded number of packets rather than reading a whole long clip.
bool decodeFirstFrame(AVFormatContext* fmt, AVCodecContext* codec, int stream, AVFrame* frame)
{
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    // The budget counts every packet read, other streams' packets included.
    int budget = 500;
    while (budget-- > 0 && av_read_frame(fmt, packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(codec, packet.get()) : 0;
        // Unreferencing right after sending lets the same AVPacket be reused for the next read.
        av_packet_unref(packet.get());
        if (!ours || sent < 0)
            continue;
        // When the decoder needs more input, receive fails and reading continues.
        if (avcodec_receive_frame(codec, frame) == 0)
            return true;
    }
    avcodec_send_packet(codec, nullptr);  // drain: short clips hold their frame in the decoder
    // This path is reached after the budget runs out as well as at end of file.
    return avcodec_receive_frame(codec, frame) == 0;
}

QImage toImage(const AVFrame* frame, const QSize& maxSize)
{
    QSize size(frame->width, frame->height);
    // A frame with zero width or height gives a null image.
    if (size.isEmpty())
        return {};
    if (size.width() > maxSize.width() || size.height() > maxSize.height())
        size = size.scaled(maxSize, Qt::KeepAspectRatio);
    // A very thin frame can round to zero, e.g. 4000x1 into 100x100 gives 100x0, which this raises
    // to 100x1.
    size = size.expandedTo(QSize(1, 1));
    // Converts from the frame's own pixel format to packed RGB24, the layout of Format_RGB888.
    std::unique_ptr<SwsContext, SwsFreer> sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                             size.width(), size.height(), AV_PIX_FMT_RGB24, SWS_BICUBIC,
                                                             nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    QImage image(size, QImage::Format_RGB888);
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads its rows to 4 bytes, so its stride is passed in rather than width times 3.
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    return image;
}
}  // namespace

QImage Media::firstVideoFrame(const QString& path, const QSize& maxSize)
{
    // A damaged file is an ordinary case here (the preview falls back to the icon); keep the
    // decoder's complaints off the terminal.
    static const bool quiet = [] {
        // The static initializer runs once per process and sets libav's global log level for all
        // later libav calls.
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);
    // A file for which keyTablesFit is false is not opened at all.
    if (!keyTablesFit(path))
        return {};
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return {};
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return {};
    const AVCodec* decoder = nullptr;
    // Passing -1 for both the wanted and the related stream lets libav choose; the decoder for the
    // chosen stream is filled in.
    const int stream = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return {};
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    // The stream's parameters must be copied into the context before avcodec_open2.
    if (!codec || avcodec_parameters_to_context(codec.get(), fmt->streams[stream]->codecpar) < 0
        || avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!decodeFirstFrame(fmt.get(), codec.get(), stream, frame.get()))
        return {};
    return toImage(frame.get(), maxSize);
}
