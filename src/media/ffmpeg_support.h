#pragma once

// Small helpers over FFmpeg's C interface: owners that free what FFmpeg
// allocates, and its error codes in words. Private to src/media.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace zentriscal::media {

struct FrameFree
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecFree
{
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct ScalerFree
{
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct GraphFree
{
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFree>;

// A frame and a packet; throw std::bad_alloc when memory runs out.
FramePtr NewFrame();
PacketPtr NewPacket();

// Keeps FFmpeg's own notes on damaged data and encoder settings off the
// terminal: the readers' and writers' failures say what went wrong in the
// program's words.
void QuietLibraries();

// FFmpeg's words for an error code ("Invalid data found when processing
// input").
std::string ErrorText(int error);

// The extension of a file name, lower case and without its dot; "" when the
// name's last part has none.
std::string ExtensionOf(const std::string& fileName);

} // namespace zentriscal::media
