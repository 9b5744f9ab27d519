#pragma once

#include "animation.h"
#include "bitmap.h"
#include "landing_map.h"
#include "progress_bar.h"
#include "render_options.h"

#include <functional>

namespace zentriscal::tools {

// How far a run got.
struct RunResult
{
    int framesWritten = 0;
    int framesAsked = 1;
    int stoppedBy = 0; // the signal that stopped the run between two frames, or 0
};

// Paints one frame with this wedge into target: the seamless fill with the
// options' --fill, else the kaleidoscope, from the landing map when one is
// given (of source's width and target's size), else by the sweep on
// `threads` threads, calling progress with the share of it done.
void PaintWedge(const RenderOptions& options, const FrameWedge& wedge, const TBitmap& source,
    TBitmap& target, int threads, const SweepLandingMap* landing,
    const std::function<void(double)>& progress = {});

// Renders what the options ask of source (the kaleidoscope, or the seamless
// fill; one picture or the frames of an animation) on `threads` threads and
// writes it where OUTPUT says: one picture file, a file a frame, one
// YUV4MPEG2 stream or a video file. Frames are rendered and written one at a time into one
// picture, so memory holds the source, that picture and a small buffer,
// whatever the number of frames. Picture files are saved as the program
// saves them (a complete file or none); a caught interrupt stops the run
// before the next frame is written, and a stream then ends after its last
// whole frame, while a video file is dropped. bar, when given, shows the progress of a picture's
// rows or counts frames. Failures (a file that cannot be written) leave as they come.
RunResult RenderAndWrite(
    const RenderOptions& options, const TBitmap& source, int threads, ProgressBar* bar);

} // namespace zentriscal::tools
