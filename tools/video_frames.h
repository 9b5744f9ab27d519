#pragma once

#include "engine/frame_io.h"
#include "frames.h"
#include "progress_bar.h"
#include "render_options.h"

#include <string>

namespace zentriscal::tools {

// Paints every frame of a video as the kaleidoscope (or the seamless fill, or
// the tile) of that frame and writes the frames where OUTPUT says: a video file
// (VideoWriter, with the audio of audioFrom copied when given) or one
// YUV4MPEG2 stream, at the source's frame rate. Frame k has the wedge of
// frame k of an animation of as many frames as the source counts (--turns,
// --apex-to); a source that cannot tell its count keeps the options' own
// wedge. The exact kaleidoscope's landing map depends only on the facet
// count and the frame's size, so it is worked out once for the whole video
// and each frame is a gather (a smooth frame is rendered whole); while the
// wedge does not move, the source pixel of every pixel is kept from frame
// to frame too. A stream's gathered frames are painted side by side, each
// whole by one of `threads` workers and written in order; other frames are
// each shared among the threads. A caught interrupt stops the run
// between two frames: a video file is then dropped, a stream ends after its
// last whole frame. Failures of the source or the output leave as they come,
// leaving no video file behind.
RunResult RenderVideo(const RenderOptions& options, FrameSource& source,
    const std::string& audioFrom, int threads, ProgressBar* bar);

} // namespace zentriscal::tools
