#include "frames.h"

#include "animation.h"
#include "exceptions.h"
#include "frame_names.h"
#include "interrupts.h"
#include "parallel_sweep.h"
#include "picture.h"
#include "render_state.h"
#include "seamless_fill.h"
#include "stream_file.h"
#include "y4m_writer.h"

#include <memory>
#include <optional>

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
                throw EInvalidOperation("A video stream needs a picture of at least one pixel");
            file_.emplace(options.output);
            stream_.emplace(*file_, width, height, options.framesPerSecond);
        }
    }

    void Write(const TPicture& frame, int k, int threads)
    {
        switch (kind_) {
        case OutputKind::Picture:
            frame.SaveToFile(options_.output);
            break;
        case OutputKind::NumberedFiles:
            frame.SaveToFile(names_->NameOf(k));
            break;
        case OutputKind::Stream:
            stream_->WriteFrame(*frame.Bitmap(), threads);
            break;
        }
    }

    // A stream holding at least one frame gets its name; an empty one is
    // dropped, leaving an existing file as it was.
    void Close(int framesWritten)
    {
        if (file_ && framesWritten > 0)
            file_->Finish();
    }

private:
    const RenderOptions& options_;
    OutputKind kind_;
    std::optional<FrameNamePattern> names_;
    std::optional<StreamFile> file_;
    std::optional<Y4mWriter> stream_;
};

void RenderFrame(const RenderOptions& options, int k, const TBitmap& source, TBitmap& target,
    int threads, ProgressBar* bar)
{
    const FrameWedge wedge = WedgeOfFrame(options, k);
    RenderState state;
    state.facetCount = options.facets;
    state.centerX = wedge.apexX;
    state.centerY = wedge.apexY;
    state.rotation = wedge.rotation;
    state.stopFlag = 0;
    if (options.fill) {
        RenderSeamlessFill(state, source, target, threads);
        return;
    }
    // A single picture's bar follows its rows.
    std::function<void(double)> progress;
    if (bar && options.frames == 0)
        progress = [bar](double done) { bar->Update(done, ProgressBar::Clock::now()); };
    RunKaleidoscopeSweepOnThreads(state, source, target, threads, SweepRows::Batched, progress);
}

} // namespace

RunResult RenderAndWrite(
    const RenderOptions& options, const TBitmap& source, int threads, ProgressBar* bar)
{
    const bool sized = options.fill && options.fillWidth > 0;
    const int width = sized ? options.fillWidth : source.Width();
    const int height = sized ? options.fillHeight : source.Height();

    // Every pixel of the frame is painted (the sweep paints its black
    // first), so the memory is not filled beforehand.
    TPicture frame;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSizeUnfilled(width, height);
    TBitmap& target = *bitmap;
    frame.SetGraphic(std::move(bitmap));

    FrameOutput output(options, width, height);
    RunResult result;
    result.framesAsked = options.frames > 0 ? options.frames : 1;
    for (int k = 0; k < result.framesAsked; ++k) {
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        RenderFrame(options, k, source, target, threads, bar);
        if ((result.stoppedBy = CaughtInterrupt()) != 0)
            break;
        output.Write(frame, k, threads);
        ++result.framesWritten;
        if (bar && options.frames > 0)
            bar->UpdateFrames(k + 1, result.framesAsked, ProgressBar::Clock::now());
    }
    output.Close(result.framesWritten);
    return result;
}

} // namespace zentriscal::tools
