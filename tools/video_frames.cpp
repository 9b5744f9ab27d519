#include "video_frames.h"

#include "animation.h"
#include "interrupts.h"
#include "media/video_writer.h"
#include "stream_file.h"
#include "y4m_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <future>
#include <optional>

namespace zentriscal::tools {

namespace {

// Where a video's frames go: a video file, or a YUV4MPEG2 stream.
class VideoOutput
{
public:
    VideoOutput(const RenderOptions& options, int width, int height, FrameRate rate,
        const std::string& audioFrom)
    {
        if (OutputKindOf(options) == OutputKind::VideoFile) {
            video_.emplace(options.output, width, height, rate, audioFrom);
            return;
        }
        file_.emplace(options.output);
        stream_.emplace(*file_, width, height, rate);
    }

    void Write(const TBitmap& frame, int threads)
    {
        if (video_)
            video_->Write(frame);
        else
            stream_->WriteFrame(frame, threads);
    }

    // A video file gets its name when every frame is in it; a stream when
    // it holds at least one whole frame.
    void Close(const RunResult& run)
    {
        if (video_ && run.stoppedBy == 0)
            video_->Finish();
        if (file_ && run.framesWritten > 0)
            file_->Finish();
    }

private:
    std::optional<VideoWriter> video_; // destroyed unfinished, it leaves no file
    std::optional<StreamFile> file_;
    std::optional<Y4mWriter> stream_;
};

} // namespace

RunResult RenderVideo(const RenderOptions& options, FrameSource& source,
    const std::string& audioFrom, int threads, ProgressBar* bar)
{
    const bool sized = options.fill && options.fillWidth > 0;
    const int width = sized ? options.fillWidth : source.Width();
    const int height = sized ? options.fillHeight : source.Height();

    // The wedge moves over the frames the source counts, as over --frames.
    RenderOptions animation = options;
    const std::int64_t counted = source.FrameCount();
    animation.frames = counted > 0 && counted <= INT_MAX ? int(counted) : 0;
    const WedgeAnimation wedges = AnimationOf(animation);

    std::optional<WedgeGather> gather;
    if (!options.fill && !options.smooth && SweepLandingMap::Holds(options.facets, source.Width()))
        gather.emplace(options.facets, source.Width(), width, height);

    VideoOutput output(options, width, height, source.Rate(), audioFrom);
    TBitmap painted;
    painted.SetSizeUnfilled(width, height);
    // With two threads or more, the next frame is read (decoded, converted)
    // on a thread of its own while this one is painted and written.
    TBitmap frames[2];
    int current = 0;
    std::future<bool> reading; // destroyed (waited for) before the frames
    RunResult result;
    result.framesAsked = animation.frames;
    for (std::int64_t k = 0;; ++k) {
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        if (!(reading.valid() ? reading.get() : source.Next(frames[current])))
            break;
        if (threads > 1) {
            reading = std::async(std::launch::async,
                [&source, &next = frames[1 - current]] { return source.Next(next); });
        }
        const TBitmap& frame = frames[current];
        const FrameWedge wedge
            = zentriscal::WedgeOfFrame(wedges, int(std::min<std::int64_t>(k, INT_MAX)));
        if (gather)
            gather->Paint(StateOfWedge(wedges, wedge), frame, painted, threads);
        else
            PaintWedge(wedges, wedge, frame, painted, threads, nullptr);
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        output.Write(painted, threads);
        ++result.framesWritten;
        if (bar && result.framesAsked > 0)
            bar->UpdateFrames(result.framesWritten, result.framesAsked, ProgressBar::Clock::now());
        current = 1 - current;
    }
    if (result.framesAsked == 0)
        result.framesAsked = result.framesWritten;
    output.Close(result);
    return result;
}

} // namespace zentriscal::tools
