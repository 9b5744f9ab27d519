#pragma once

#include "engine/render_state.h"
#include "engine/sweep_watch.h"
#include "graphics/canvas.h"
#include "graphics/image.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace zentriscal {

// A render of the window painted on worker threads, so that the window's
// thread stays free: it paints into a picture of its own, and the window's
// thread copies the parts that are finished into the picture it shows
// (Show), at the pace of the display. The shown picture thus grows as the
// render goes on, and holds the whole render once it has ended.
class RenderJob
{
public:
    virtual ~RenderJob();
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    // Asks the workers to end after the rows under way and waits for them
    // (a row takes well under a millisecond). What they painted stays, and
    // the render counts as stopped even if they had just finished.
    void Stop();
    bool StopRequested() const { return stopRequested_; }

    // Copies what was finished since the last call into shown, which must
    // be of the render's size, and adds the rectangles that changed to
    // changed. Returns whether the render has ended: shown then holds all
    // of it.
    bool Show(Image& shown, std::vector<PixelRect>& changed);

    // How far the render has come, 0 to 100.
    virtual int Percent() const = 0;
    // The failure that ended the workers, or nullptr.
    std::exception_ptr Failure() const { return failure_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

protected:
    RenderJob(std::shared_ptr<const Image> source, int width, int height);
    // Starts the workers on Paint.
    void Start();
    // Runs on the worker, with work_ at the render's size but not yet
    // painted: paints work_ from source_.
    virtual void Paint() = 0;
    virtual void RequestStop() = 0;
    // Copies into shown what has been finished since the last call.
    virtual void ShowFinished(Image& shown, std::vector<PixelRect>& changed) = 0;

    std::shared_ptr<const Image> source_;
    // Sized by the worker (the memory is taken there, off the window's
    // thread); the window's thread reads only what the job has told it is
    // finished.
    Image work_;

private:
    int width_;
    int height_;
    void Join();

    std::jthread worker_;
    std::atomic<bool> ended_ { false };
    std::exception_ptr failure_;
    bool stopRequested_ = false;
};

// The kaleidoscope of the wedge in state (facet count, apex, rotation),
// painted as the batch tool paints it, on `threads` threads; width x height
// is the kaleidoscope picture's size.
std::unique_ptr<RenderJob> StartKaleidoscopeJob(const RenderState& state,
    std::shared_ptr<const Image> source, int width, int height, int threads);

// Paints the rows firstRow .. endRow - 1 of target from source on `threads`
// threads; the rows together make the whole picture, for any split.
using RowPainter = std::function<void(
    const Image& source, Image& target, int firstRow, int endRow, int threads)>;

// A render that paints every pixel from the source on its own (the fill,
// the tile, the smooth renders), width x height, painted from the top down
// in bands of rows on `threads` threads. The shown picture takes the rows
// as they are finished; the others keep what it held.
std::unique_ptr<RenderJob> StartRowsJob(
    std::shared_ptr<const Image> source, int width, int height, int threads, RowPainter paint);

} // namespace zentriscal
