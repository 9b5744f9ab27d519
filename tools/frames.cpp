#include "frames.h"

#include "animation.h"
#include "engine/landing_map.h"
#include "file_format_library.h"
#include "frame_names.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"
#include "interrupts.h"
#include "picture_streams.h"
#include "stream_file.h"
#include "y4m_writer.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zentriscal::tools {

namespace {

// Where the frames go, opened before the first frame is rendered.
class FrameOutput
{
public:
    FrameOutput(const RenderOptions& options, int width, int height)
        : options_(options)
        , kind_(OutputKindOf(options))
    {
        if (kind_ == OutputKind::NumberedFiles)
            names_ = FrameNamePattern::Parse(options.output);
        if (kind_ == OutputKind::Stream) {
            if (width == 0 || height == 0)
                throw InvalidOperationError("A video stream needs a picture of at least one pixel");
            file_.emplace(options.output);
            stream_.emplace(*file_, width, height, FrameRate { options.framesPerSecond, 1 });
        }
        if (kind_ == OutputKind::VideoFile)
            video_ = VideoFormats().createVideo(
                options.output, width, height, FrameRate { options.framesPerSecond, 1 }, {});
    }

    void Write(const HeldPicture& frame, int k, int threads)
    {
        switch (kind_) {
        case OutputKind::Picture:
            SavePicture(frame, options_.output, options_.format, Encoding(threads));
            break;
        case OutputKind::NumberedFiles:
            frame.SaveToFile(names_->NameOf(k), Encoding(threads));
            break;
        case OutputKind::Stream:
            stream_->WriteFrame(*frame.Bitmap(), threads);
            break;
        case OutputKind::VideoFile:
            video_->Write(*frame.Bitmap());
            break;
        }
    }

    // How the pictures are encoded (BMP has no options).
    EncodeOptions Encoding(int threads) const
    {
        return { .webpLossless = options_.webpLossless, .threads = threads };
    }

    bool IsStream() const { return kind_ == OutputKind::Stream; }

    // A frame of the stream converted ahead (Y4mWriter::ConvertFrame).
    void WriteConverted(const std::uint8_t* planes) { stream_->WriteConverted(planes); }

    // A stream holding at least one frame gets its name; an empty one is
    // dropped, leaving an existing file as it was. A video file is only
    // complete with every frame: one stopped is dropped.
    void Close(const RunResult& run)
    {
        if (file_ && run.framesWritten > 0)
            file_->Finish();
        if (video_ && run.stoppedBy == 0)
            video_->Finish();
    }

private:
    const RenderOptions& options_;
    OutputKind kind_;
    std::optional<FrameNamePattern> names_;
    std::optional<StreamFile> file_;
    std::optional<Y4mWriter> stream_;
    std::unique_ptr<FrameSink> video_; // destroyed unfinished, it leaves no file
};

void RenderFrame(const RenderOptions& options, int k, const Image& source, Image& target,
    int threads, ProgressBar* bar, const std::optional<SweepLandingMap>& landing)
{
    // A single picture's bar follows its rows.
    std::function<void(double)> progress;
    if (bar && options.frames == 0)
        progress = [bar](double done) { bar->Update(done, ProgressBar::Clock::now()); };
    const WedgeAnimation animation = AnimationOf(options);
    PaintWedge(animation, zentriscal::WedgeOfFrame(animation, k), source, target, threads,
        landing ? &*landing : nullptr, progress);
}

// A frame rendered ahead by a thread of its own: its picture and, for a
// stream, its converted planes.
struct FrameSlot
{
    HeldPicture picture;
    Image* bitmap = nullptr;
    std::vector<std::uint8_t> planes;
    int ready = -1; // the frame held, ready to be written; -1: free
};

// Frames rendered whole, each on one thread, a frame per thread at a time,
// and written in order on the calling thread: no thread waits for another
// within a frame. Used where a picture and planes for each thread fit in
// kAheadBudget (with the landing map, within 32 MiB beside the source and
// one picture); every frame is the one the sweep on one thread paints.
constexpr std::size_t kAheadBudget = std::size_t(16) << 20;

std::size_t AheadBytes(int width, int height, int threads, bool stream)
{
    const std::size_t picture = std::size_t(width) * std::size_t(height) * 4;
    const std::size_t planes = stream ? Y4mWriter::PlaneBytes(width, height) : 0;
    return std::size_t(threads - 1) * picture + std::size_t(threads) * planes;
}

// Returns false, having written nothing, when its threads cannot be started.
bool RenderAhead(const RenderOptions& options, const Image& source, int width, int height,
    int threads, const std::optional<SweepLandingMap>& landing, FrameOutput& output,
    ProgressBar* bar, RunResult& result)
{
    std::vector<FrameSlot> slots(static_cast<std::size_t>(threads));
    for (FrameSlot& slot : slots) {
        auto bitmap = std::make_unique<Image>();
        bitmap->SetSizeUnfilled(width, height);
        slot.bitmap = bitmap.get();
        slot.picture.SetBitmap(std::move(bitmap));
        if (output.IsStream())
            slot.planes.resize(Y4mWriter::PlaneBytes(width, height));
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    const auto work = [&](int first) {
        FrameSlot& slot = slots[std::size_t(first)];
        for (int k = first; k < result.framesAsked; k += threads) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || slot.ready == -1; });
                if (stop)
                    return;
            }
            RenderFrame(options, k, source, *slot.bitmap, 1, nullptr, landing);
            if (!slot.planes.empty())
                Y4mWriter::ConvertFrame(*slot.bitmap, slot.planes.data());
            {
                std::lock_guard lock(mutex);
                slot.ready = k;
            }
            changed.notify_all();
        }
    };
    // Stops the threads however this function is left (a failed write too),
    // before they are joined.
    struct StopOnLeaving
    {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        ~StopOnLeaving()
        {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    const StopOnLeaving stopper { mutex, changed, stop };
    try {
        for (int w = 0; w < threads; ++w)
            workers.emplace_back(work, w);
    } catch (const std::system_error&) {
        return false;
    }

    for (int k = 0; k < result.framesAsked; ++k) {
        FrameSlot& slot = slots[std::size_t(k % threads)];
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slot.ready == k; });
        }
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        if (output.IsStream())
            output.WriteConverted(slot.planes.data());
        else
            output.Write(slot.picture, k, 1);
        ++result.framesWritten;
        if (bar)
            bar->UpdateFrames(k + 1, result.framesAsked, ProgressBar::Clock::now());
        {
            std::lock_guard lock(mutex);
            slot.ready = -1;
        }
        changed.notify_all();
    }
    return true;
}

} // namespace

RunResult RenderAndWrite(
    const RenderOptions& options, const Image& source, int threads, ProgressBar* bar)
{
    const FramePictureSize size = PictureSizeOf(options, source.Width(), source.Height());
    const int width = size.width;
    const int height = size.height;
    FrameOutput output(options, width, height);
    RunResult result;
    result.framesAsked = options.frames > 0 ? options.frames : 1;

    const std::optional<SweepLandingMap> landing
        = LandingMapFor(AnimationOf(options), source.Width(), width, height);
    const int ahead = std::min(threads, result.framesAsked);
    if (ahead > 1 && AheadBytes(width, height, ahead, output.IsStream()) <= kAheadBudget
        && RenderAhead(options, source, width, height, ahead, landing, output, bar, result)) {
        output.Close(result);
        return result;
    }

    // Every pixel of the frame is painted (the sweep paints its black
    // first), so the memory is not filled beforehand.
    HeldPicture frame;
    auto bitmap = std::make_unique<Image>();
    bitmap->SetSizeUnfilled(width, height);
    Image& target = *bitmap;
    frame.SetBitmap(std::move(bitmap));

    for (int k = 0; k < result.framesAsked; ++k) {
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        RenderFrame(options, k, source, target, threads, bar, landing);
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        output.Write(frame, k, threads);
        ++result.framesWritten;
        if (bar && options.frames > 0)
            bar->UpdateFrames(k + 1, result.framesAsked, ProgressBar::Clock::now());
    }
    output.Close(result);
    return result;
}

} // namespace zentriscal::tools
