// zentriscal-render: renders the kaleidoscope of a picture from the
// command line, with the program's own sweep and picture files, and no
// window system: one picture, a seamless fill, a tile, or the frames of an
// animation as files or as a video stream.

#include "file_format_library.h"
#include "frames.h"
#include "graphics/exceptions.h"
#include "graphics/image.h"
#include "graphics/picture.h"
#include "interrupts.h"
#include "picture_streams.h"
#include "progress_bar.h"
#include "render_options.h"
#include "video_frames.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::tools;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "zentriscal-render: %s\n", DisplayedMessage(message).c_str());
    return kExitFailure;
}

// A mistake on the command line found only once INPUT has been read, told
// as the parser tells its own.
int Refuse(const std::string& mistake)
{
    std::fprintf(stderr, "zentriscal-render: %s (see zentriscal-render --help)\n", mistake.c_str());
    return kExitUsage;
}

int MachineThreads()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 256);
}

// Tells how a stopped run ended, and returns its exit status.
int Stopped(const RenderOptions& options, const RunResult& run)
{
    if (OutputKindOf(options) == OutputKind::VideoFile)
        std::fprintf(stderr,
            "zentriscal-render: Stopped after %d of %d frames; %s was not written.\n",
            run.framesWritten, run.framesAsked, options.output.c_str());
    else if (options.frames > 0 || options.videoInput)
        std::fprintf(stderr, "zentriscal-render: Stopped after %d of %d frames.\n",
            run.framesWritten, run.framesAsked);
    else
        std::fprintf(
            stderr, "zentriscal-render: Stopped; %s was not written.\n", options.output.c_str());
    return 128 + run.stoppedBy;
}

int RenderVideoFile(const RenderOptions& options, const OpenedVideo& video)
{
    FrameSource& source = *video.frames;
    if (const std::string mistake = CellMistake(options, source.Width(), source.Height());
        !mistake.empty())
        return Refuse(mistake);
    ProgressBar bar(stderr, ProgressBar::Clock::now());
    const bool showProgress = !options.quiet && isatty(STDERR_FILENO);
    const int threads = options.threads > 0 ? options.threads : MachineThreads();
    const RunResult run = RenderVideo(options, source, video.hasAudio ? options.input : "", threads,
        showProgress ? &bar : nullptr);
    bar.Finish();
    return run.stoppedBy == 0 ? 0 : Stopped(options, run);
}

// Standard input that begins so is a YUV4MPEG2 video stream.
constexpr std::string_view kY4mSignature = "YUV4MPEG2";

int Render(const RenderOptions& options)
{
    // A video's frames are read and written through the video formats
    // alone; the picture formats are registered for a picture's job.
    if (options.videoInput)
        return RenderVideoFile(options, VideoFormats().openVideo(options.input, {}));
    StandardInputStart start;
    if (options.input == kStandardStream) {
        start = StartOfStandardInput(kY4mSignature.size());
        if (start.bytes == kY4mSignature) {
            RenderOptions video = options;
            video.videoInput = true;
            video.turns = 0; // a stream does not tell its length
            if (const std::string mistake = VideoInputMistake(video); !mistake.empty())
                return Refuse(mistake);
            return RenderVideoFile(video,
                VideoFormats().openVideo(
                    options.input, start.consumed ? start.bytes : std::string()));
        }
    }
    const OutputKind output = OutputKindOf(options);
    if (NeedsFileFormats(options.input, options.output,
            output == OutputKind::Picture || output == OutputKind::NumberedFiles))
        PictureFormats().registerPictureFormats(&RegisterPictureFileFormat);
    HeldPicture source;
    LoadPicture(source, options.input, start.consumed ? start.bytes : std::string());
    const Image* sourceBitmap = source.Bitmap();
    if (!sourceBitmap)
        throw InvalidPictureError(kBitmapNotValid);
    if (const std::string mistake
        = CellMistake(options, sourceBitmap->Width(), sourceBitmap->Height());
        !mistake.empty())
        return Refuse(mistake);

    ProgressBar bar(stderr, ProgressBar::Clock::now());
    const bool showProgress = !options.quiet && isatty(STDERR_FILENO);
    const int threads = options.threads > 0 ? options.threads : MachineThreads();
    const RunResult run
        = RenderAndWrite(options, *sourceBitmap, threads, showProgress ? &bar : nullptr);
    bar.Finish();
    return run.stoppedBy == 0 ? 0 : Stopped(options, run);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedCommandLine parsed = ParseRenderCommandLine(arguments);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
        std::fputs(RenderUsage().c_str(), stdout);
        return 0;
    case ParsedCommandLine::Action::Version:
        std::puts("zentriscal-render " ZENTRISCAL_VERSION);
        return 0;
    case ParsedCommandLine::Action::Error:
        std::fprintf(stderr, "zentriscal-render: %s\n", parsed.error.c_str());
        return kExitUsage;
    case ParsedCommandLine::Action::Render:
        break;
    }
    if (OutputKindOf(parsed.options) == OutputKind::Stream && parsed.options.output == "-"
        && isatty(STDOUT_FILENO)) {
        std::fputs("zentriscal-render: will not write a video stream to a terminal: pipe it into "
                   "a program (| ffmpeg -i - out.mp4) or name a .y4m file\n",
            stderr);
        return kExitUsage;
    }

    CatchInterrupts();
    try {
        return Render(parsed.options);
    } catch (const Exception& failure) {
        return Fail(failure.Message);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory");
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    }
}
