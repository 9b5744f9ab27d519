#pragma once

#include "animation.h"
#include "engine/landing_map.h"
#include "graphics/image.h"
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

// Renders what the options ask of source (the kaleidoscope, the seamless
// fill or the tile; one picture or the frames of an animation) on `threads` threads and
// writes it where OUTPUT says: one picture file, a file a frame, one
// YUV4MPEG2 stream or a video file. Frames are rendered and written one at a time into one
// picture, so memory holds the source, that picture and a small buffer,
// whatever the number of frames. Picture files are saved as the program
// saves them (a complete file or none); a caught interrupt stops the run
// before the next frame is written, and a stream then ends after its last
// whole frame, while a video file is dropped. bar, when given, shows the progress of a picture's
// rows or counts frames. Failures (a file that cannot be written) leave as they come.
RunResult RenderAndWrite(
    const RenderOptions& options, const Image& source, int threads, ProgressBar* bar);

} // namespace zentriscal::tools
