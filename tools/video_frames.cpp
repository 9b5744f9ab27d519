#include "video_frames.h"

#include "animation.h"
#include "engine/landing_map.h"
#include "engine/thread_bands.h"
#include "file_format_library.h"
#include "gathered_planes.h"
#include "graphics/large_memory.h"
#include "interrupts.h"
#include "stream_file.h"
#include "y4m_writer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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
            video_ = VideoFormats().createVideo(options.output, width, height, rate, audioFrom);
            return;
        }
        file_.emplace(options.output);
        stream_.emplace(*file_, width, height, rate);
    }

    bool IsStream() const { return stream_.has_value(); }

    // A painted frame: into the video file, or its planes converted
    // (Y4mWriter::ConvertFrame) into the stream.
    void Write(const Image& frame, const std::uint8_t* planes)
    {
        if (video_)
            video_->Write(frame);
        else
            stream_->WriteConverted(planes);
    }

    // A painted frame written at once on the painting's thread: a stream's
    // planes are converted a chunk at a time and each chunk written while
    // it is still in the cache, which costs half the time of converting the
    // whole frame first.
    void WriteNow(const Image& frame)
    {
        if (video_)
            video_->Write(frame);
        else
            stream_->WriteFrame(frame, 1);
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
    std::unique_ptr<FrameSink> video_; // destroyed unfinished, it leaves no file
    std::optional<StreamFile> file_;
    std::optional<Y4mWriter> stream_;
};

// A thread of its own that runs one loop beside the painting (reading
// ahead, or writing behind), in step with it through a ring of slots: the
// loop fills (or empties) slot after slot in order while the painting
// empties (or fills) them. Its failure reaches the painting at its next
// wait; the painting's end (Stop) ends its waits.
class Beside
{
public:
    explicit Beside(int slots)
        : slots_(slots)
    { }

    // Waits until the thread has done `count` slots, or failed, or ended.
    // Returns false once it has ended before them (the source's end).
    bool WaitDone(std::int64_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= count || failure_ || ended_ || stopped_; });
        if (failure_)
            std::rethrow_exception(failure_);
        return done_ >= count;
    }

    // Lets the thread go on to slot `count` - 1 (it takes up to `slots`
    // slots beyond those the painting has handed back).
    void Hand(std::int64_t count)
    {
        {
            const std::lock_guard lock(mutex_);
            handed_ = count;
        }
        changed_.notify_all();
    }

    // For the thread: waits until slot k may be taken; false when stopped.
    bool WaitForSlot(std::int64_t k)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || k < handed_; });
        return !stopped_;
    }
    void Done(std::int64_t count)
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = count;
        }
        changed_.notify_all();
    }
    void End(std::exception_ptr failure)
    {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
            failure_ = std::move(failure);
        }
        changed_.notify_all();
    }
    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

    int Slots() const { return slots_; }

private:
    const int slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t handed_ = 0; // slots the thread may take
    std::int64_t done_ = 0; // slots the thread has done
    bool ended_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

// Stops a Beside however the painting ends, before its thread is joined.
struct StopOnLeaving
{
    Beside& beside;
    ~StopOnLeaving() { beside.Stop(); }
};

// Slots of frames read ahead, and of painted frames waiting to be written.
constexpr int kReadAhead = 2;
constexpr int kWriteBehind = 2;

// A painted frame on its way out: the frame itself for a video file, or
// its planes for a stream.
struct OutputSlot
{
    Image painted;
    LargeArray<std::uint8_t> planes;
};

// A stream's frames painted side by side, each whole by one worker: a
// worker takes the next frame from the source, paints it into planes of its
// own with a gather of its own (over the one landing map), and writes them
// once the frames before it are written. Reading and writing go one worker
// at a time and in the frames' order; the painting overlaps them. No worker
// waits for another's share of a frame: sharing each frame among the
// threads left the cores waiting on each other, and on threads that only
// read or wrote.
class FramesSideBySide
{
public:
    FramesSideBySide(const WedgeAnimation& wedges, FrameSource& source, VideoOutput& output,
        ProgressBar* bar, int framesAsked)
        : wedges_(wedges)
        , source_(source)
        , output_(output)
        , bar_(bar)
        , framesAsked_(framesAsked)
    { }

    // Paints and writes every frame on `workers` threads, the calling thread
    // one of them. framesWritten and stoppedBy of the result are set.
    RunResult Run(const std::shared_ptr<const SweepLandingMap>& map, int workers)
    {
        std::vector<std::unique_ptr<Worker>> team;
        team.reserve(std::size_t(workers));
        for (int w = 0; w < workers; ++w)
            team.push_back(std::make_unique<Worker>(map));
        {
            const std::vector<std::jthread> started
                = StartBandThreads(workers, [&](int w) { Work(*team[std::size_t(w)]); });
            Work(*team[0]);
        }
        if (failure_)
            std::rethrow_exception(failure_);
        RunResult result;
        result.stoppedBy = stoppedBy_;
        result.framesWritten = int(std::min<std::int64_t>(written_, INT_MAX));
        return result;
    }

private:
    struct Worker
    {
        explicit Worker(std::shared_ptr<const SweepLandingMap> map)
            : gather(std::move(map))
            , planes(AllocateLarge<std::uint8_t>(
                  Y4mWriter::PlaneBytes(gather.Width(), gather.Height())))
        { }
        WedgeGather gather;
        Image frame;
        LargeArray<std::uint8_t> planes;
        BandPool alone { 1 }; // the frame's rows, all on the worker's thread
    };

    void Work(Worker& worker)
    {
        try {
            for (;;) {
                const std::optional<std::int64_t> k = Read(worker.frame);
                if (!k)
                    return;
                const FrameWedge wedge
                    = zentriscal::WedgeOfFrame(wedges_, int(std::min<std::int64_t>(*k, INT_MAX)));
                PaintIntoPlanes(worker.gather, StateOfWedge(wedges_, wedge), worker.frame,
                    worker.planes.get(), worker.alone);
                if (!Write(*k, worker.planes.get()))
                    return;
            }
        } catch (...) {
            const std::lock_guard lock(outputMutex_);
            if (!failure_)
                failure_ = std::current_exception();
            StopLocked(0);
        }
    }

    // The next frame and its number, or nothing once the source has ended
    // or the run stops (an interrupt caught before the frame is read).
    std::optional<std::int64_t> Read(Image& frame)
    {
        const std::lock_guard lock(inputMutex_);
        if (stopping_ || sourceEnded_)
            return std::nullopt;
        if (const int signal = CaughtInterrupt()) {
            Stop(signal);
            return std::nullopt;
        }
        if (!source_.Next(frame)) {
            sourceEnded_ = true;
            return std::nullopt;
        }
        return nextFrame_++;
    }

    // Writes frame k once the frames before it are written; false when the
    // run stops first (an interrupt caught then leaves it unwritten, so
    // that the stream ends on the whole frames before it).
    bool Write(std::int64_t k, const std::uint8_t* planes)
    {
        std::unique_lock lock(outputMutex_);
        turn_.wait(lock, [&] { return written_ == k || stopping_; });
        if (stopping_)
            return false;
        if (const int signal = CaughtInterrupt()) {
            StopLocked(signal);
            return false;
        }
        output_.Write(Image(), planes);
        ++written_;
        if (bar_ && framesAsked_ > 0)
            bar_->UpdateFrames(int(std::min<std::int64_t>(written_, INT_MAX)), framesAsked_,
                ProgressBar::Clock::now());
        turn_.notify_all();
        return true;
    }

    void Stop(int signal)
    {
        const std::lock_guard lock(outputMutex_);
        StopLocked(signal);
    }
    void StopLocked(int signal)
    {
        if (!stopping_ && signal != 0)
            stoppedBy_ = signal;
        stopping_ = true;
        turn_.notify_all();
    }

    const WedgeAnimation& wedges_;
    FrameSource& source_;
    VideoOutput& output_;
    ProgressBar* const bar_;
    const int framesAsked_;
    std::mutex inputMutex_; // the source and the frames' count
    std::int64_t nextFrame_ = 0;
    bool sourceEnded_ = false;
    std::mutex outputMutex_; // the output, and what follows
    std::condition_variable turn_;
    std::int64_t written_ = 0;
    std::atomic<bool> stopping_ = false;
    int stoppedBy_ = 0;
    std::exception_ptr failure_;
};

} // namespace

RunResult RenderVideo(const RenderOptions& options, FrameSource& source,
    const std::string& audioFrom, int threads, ProgressBar* bar)
{
    const FramePictureSize size = PictureSizeOf(options, source.Width(), source.Height());
    const int width = size.width;
    const int height = size.height;

    // The wedge moves over the frames the source counts, as over --frames.
    RenderOptions animation = options;
    const std::int64_t counted = source.FrameCount();
    animation.frames = counted > 0 && counted <= INT_MAX ? int(counted) : 0;
    const WedgeAnimation wedges = AnimationOf(animation);

    std::shared_ptr<const SweepLandingMap> map;
    if (!options.fill && !options.tile && !options.smooth
        && SweepLandingMap::Holds(options.facets, source.Width()))
        map = std::make_shared<const SweepLandingMap>(
            options.facets, source.Width(), width, height);

    VideoOutput output(options, width, height, source.Rate(), audioFrom);
    if (map && output.IsStream() && threads > 1) {
        RunResult result
            = FramesSideBySide(wedges, source, output, bar, animation.frames).Run(map, threads);
        result.framesAsked = animation.frames > 0 ? animation.frames : result.framesWritten;
        output.Close(result);
        return result;
    }
    std::optional<WedgeGather> gather;
    if (map)
        gather.emplace(map);
    // The threads stay for the whole video: the painting's and the
    // conversion's rows are shared among `threads` of them; with two or
    // more, frames are read ahead on a thread of their own and written
    // behind on another, so that reading, painting and writing overlap.
    BandPool pool(threads);
    const bool beside = threads > 1;
    const int inSlots = beside ? kReadAhead : 1;
    const int outSlots = beside ? kWriteBehind : 1;
    std::vector<Image> frames(static_cast<std::size_t>(inSlots));
    std::vector<OutputSlot> out(static_cast<std::size_t>(outSlots));
    // A stream's frames are converted before they are handed on: painted
    // into its planes as they are painted, or all painted into the first
    // slot's picture and then converted.
    const bool intoPlanes = gather && output.IsStream();
    for (OutputSlot& slot : out) {
        if (!intoPlanes && (!output.IsStream() || &slot == &out[0]))
            slot.painted.SetSizeUnfilled(width, height); // every pixel is painted
        if (output.IsStream() && (beside || intoPlanes))
            slot.planes = AllocateLarge<std::uint8_t>(Y4mWriter::PlaneBytes(width, height));
    }

    Beside reader(inSlots);
    Beside writer(outSlots);
    std::int64_t writtenCount = 0; // frames written
    const auto readLoop = [&] {
        std::exception_ptr failure;
        try {
            for (std::int64_t k = 0; reader.WaitForSlot(k); ++k) {
                if (!source.Next(frames[std::size_t(k % inSlots)]))
                    break;
                reader.Done(k + 1);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        reader.End(failure);
    };
    const auto writeLoop = [&] {
        std::exception_ptr failure;
        try {
            for (std::int64_t k = 0; writer.WaitForSlot(k); ++k) {
                const OutputSlot& slot = out[std::size_t(k % outSlots)];
                output.Write(slot.painted, slot.planes.get());
                writer.Done(k + 1);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        writer.End(failure);
    };
    std::vector<std::jthread> helpers; // joined before the slots go
    const StopOnLeaving stopReader { reader };
    const StopOnLeaving stopWriter { writer };
    if (beside) {
        reader.Hand(inSlots);
        helpers.emplace_back(readLoop);
        helpers.emplace_back(writeLoop);
    }

    RunResult result;
    result.framesAsked = animation.frames;
    std::int64_t handedOut = 0; // frames handed to be written
    for (std::int64_t k = 0;; ++k) {
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        // The frame read (ahead, or now).
        if (beside) {
            if (!reader.WaitDone(k + 1))
                break;
        } else if (!source.Next(frames[0])) {
            break;
        }
        const Image& frame = frames[std::size_t(k % inSlots)];
        // A free slot for the painted frame.
        if (beside)
            writer.WaitDone(handedOut - outSlots + 1);
        OutputSlot& slot = out[std::size_t(k % outSlots)];
        Image& painted = output.IsStream() ? out[0].painted : slot.painted;
        const FrameWedge wedge
            = zentriscal::WedgeOfFrame(wedges, int(std::min<std::int64_t>(k, INT_MAX)));
        if (intoPlanes)
            PaintIntoPlanes(*gather, StateOfWedge(wedges, wedge), frame, slot.planes.get(), pool);
        else if (gather)
            gather->Paint(StateOfWedge(wedges, wedge), frame, painted, pool);
        else
            PaintWedge(wedges, wedge, frame, painted, pool.Threads(), nullptr);
        if (beside)
            reader.Hand(k + 1 + inSlots); // its frame is read over from now on
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        ++handedOut;
        if (beside) {
            if (output.IsStream() && !intoPlanes)
                Y4mWriter::ConvertFrame(painted, slot.planes.get(), pool);
            writer.Hand(handedOut);
        } else {
            if (intoPlanes)
                output.Write(painted, slot.planes.get());
            else
                output.WriteNow(painted);
            writtenCount = handedOut;
        }
        if (bar && result.framesAsked > 0)
            bar->UpdateFrames(int(std::min<std::int64_t>(handedOut, INT_MAX)), result.framesAsked,
                ProgressBar::Clock::now());
    }
    if (beside) {
        // Every frame handed is written before the run ends (a stream
        // stopped by an interrupt ends on a whole frame).
        writer.WaitDone(handedOut);
        writtenCount = handedOut;
    }
    result.framesWritten = int(std::min<std::int64_t>(writtenCount, INT_MAX));
    if (result.framesAsked == 0)
        result.framesAsked = result.framesWritten;
    output.Close(result);
    return result;
}

} // namespace zentriscal::tools
