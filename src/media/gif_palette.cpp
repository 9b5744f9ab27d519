/*
 * Makes one palette for a whole animation in two passes over its frames. Add sends each frame
 * through the counting graph and stores its pixels in a temporary file; MapFrames ends that graph,
 * takes the palette from it, then reads the frames back and sends them through a second graph that
 * maps them. Since MapFrames closes the counting graph's input, it is called once, after the last
 * Add. Failures become a FileWriteError with the video file's name, or std::bad_alloc when memory
 * is short.
 */
#include "gif_palette.h"

#include "graphics/exceptions.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <vector>

namespace zentriscal::media {

namespace {

// A filter of the graph, made with its arguments; nullptr when it cannot be.
AVFilterContext* AddFilter(
    AVFilterGraph* graph, const char* filter, const char* instance, const std::string& arguments)
{
    AVFilterContext* context = nullptr;
    if (avfilter_graph_create_filter(&context, avfilter_get_by_name(filter), instance,
            arguments.empty() ? nullptr : arguments.c_str(), nullptr, graph)
        < 0)
        return nullptr;
    return context;
}

// The arguments of a buffer source of frames in the bitmap's layout.
std::string FramesOf(int width, int height)
{
    // The time base of 1/1 makes a frame's pts its plain number, not a time in seconds.
    return "video_size=" + std::to_string(width) + "x" + std::to_string(height)
        + ":pix_fmt=" + std::to_string(int(AV_PIX_FMT_BGRA)) + ":time_base=1/1:pixel_aspect=1/1";
}

} // namespace

GifPalette::GifPalette(int width, int height, const std::string& name)
    : width_(width)
    , height_(height)
    , name_(name)
    , counting_(avfilter_graph_alloc())
{
    // The system removes this file when it is closed, so the destructor has no name to delete.
    kept_ = std::tmpfile();
    if (!kept_)
        Failed("no temporary file for its frames");
    if (!counting_)
        throw std::bad_alloc();
    countingSource_ = AddFilter(counting_.get(), "buffer", "frames", FramesOf(width, height));
    AVFilterContext* generator
        = AddFilter(counting_.get(), "palettegen", "palette", "stats_mode=full");
    paletteSink_ = AddFilter(counting_.get(), "buffersink", "out", "");
    // A filter that could not be made is nullptr, and the chain of tests stops there before
    // anything is linked to it. The graph is configured last, when its links are complete.
    if (!countingSource_ || !generator || !paletteSink_
        || avfilter_link(countingSource_, 0, generator, 0) < 0
        || avfilter_link(generator, 0, paletteSink_, 0) < 0
        || avfilter_graph_config(counting_.get(), nullptr) < 0)
        Failed("the palette filter cannot be set up");
}

GifPalette::~GifPalette()
{
    if (kept_)
        std::fclose(kept_);
}

void GifPalette::Failed(const std::string& why) const
{
    throw FileWriteError("Cannot write video file " + name_ + ": " + why);
}

void GifPalette::Push(AVFilterContext* source, AVFrame* frame) const
{
    // This call leaves the frame with the caller; a null frame marks the end of the input.
    const int result = av_buffersrc_write_frame(source, frame);
    if (result == AVERROR(ENOMEM))
        throw std::bad_alloc();
    if (result < 0)
        Failed("the palette filter fails (" + ErrorText(result) + ")");
}

void GifPalette::Add(const Image& frame)
{
    // The pixels are written as one block, so the frame must have exactly the size given to the
    // constructor, 4 bytes a pixel: 320 x 200 takes 256000 bytes.
    const std::size_t bytes = std::size_t(width_) * std::size_t(height_) * 4;
    if (std::fwrite(frame.Bits(), 1, bytes, kept_) != bytes)
        Failed("no room for its frames in the temporary folder");
    FramePtr picture = NewFrame();
    picture->format = AV_PIX_FMT_BGRA;
    picture->width = width_;
    picture->height = height_;
    // The filter takes its own copy of pixels it does not own.
    picture->data[0]
        = const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(frame.Bits()));
    picture->linesize[0] = 4 * width_;
    // The same count numbers the frames here and tells MapFrames how many to read back.
    picture->pts = count_++;
    Push(countingSource_, picture.get());
}

void GifPalette::MapFrames(const std::function<void(AVFrame&)>& emit)
{
    // palettegen gives out its palette only when its input has ended.
    Push(countingSource_, nullptr);
    FramePtr palette = NewFrame();
    if (av_buffersink_get_frame(paletteSink_, palette.get()) < 0)
        Failed("no palette can be made");

    GraphPtr mapping(avfilter_graph_alloc());
    if (!mapping)
        throw std::bad_alloc();
    AVFilterContext* frames
        = AddFilter(mapping.get(), "buffer", "frames", FramesOf(width_, height_));
    // This source has the palette picture's size, not the animation's.
    AVFilterContext* colours
        = AddFilter(mapping.get(), "buffer", "colours", FramesOf(palette->width, palette->height));
    AVFilterContext* use = AddFilter(mapping.get(), "paletteuse", "map", "dither=sierra2_4a");
    AVFilterContext* sink = AddFilter(mapping.get(), "buffersink", "out", "");
    // paletteuse takes the frames on its input 0 and the palette on its input 1.
    if (!frames || !colours || !use || !sink || avfilter_link(frames, 0, use, 0) < 0
        || avfilter_link(colours, 0, use, 1) < 0 || avfilter_link(use, 0, sink, 0) < 0
        || avfilter_graph_config(mapping.get(), nullptr) < 0)
        Failed("the palette filter cannot be set up");
    // The palette goes in before the first frame, and its input is ended at once so that the
    // filter does not wait for another palette.
    palette->pts = 0;
    Push(colours, palette.get());
    Push(colours, nullptr);

    FramePtr mapped = NewFrame();
    // Hands over what the graph has ready. EAGAIN means that it needs more input and EOF that it
    // is finished; neither is a failure.
    const auto drain = [&] {
        for (;;) {
            const int result = av_buffersink_get_frame(sink, mapped.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result < 0)
                Failed("the palette filter fails (" + ErrorText(result) + ")");
            // The frame is emptied right after the call, so emit must take its own reference to
            // keep it.
            emit(*mapped);
            av_frame_unref(mapped.get());
        }
    };

    // Goes back to the first frame; C also asks for a repositioning between writing a stream and
    // reading it.
    std::rewind(kept_);
    // One buffer serves for each frame in turn: the filter copies the pixels on Push, so the next
    // read cannot alter a frame already sent.
    std::vector<std::uint8_t> pixels(std::size_t(width_) * std::size_t(height_) * 4);
    FramePtr picture = NewFrame();
    for (std::int64_t k = 0; k < count_; ++k) {
        if (std::fread(pixels.data(), 1, pixels.size(), kept_) != pixels.size())
            Failed("its frames cannot be read back from the temporary folder");
        // This also resets the fields, which is why they are all set again for each frame.
        av_frame_unref(picture.get());
        picture->format = AV_PIX_FMT_BGRA;
        picture->width = width_;
        picture->height = height_;
        picture->data[0] = pixels.data();
        picture->linesize[0] = 4 * width_;
        picture->pts = k;
        Push(frames, picture.get());
        drain();
    }
    // The filter may hold frames back until its input ends, so a last drain is needed.
    Push(frames, nullptr);
    drain();
}

} // namespace zentriscal::media
