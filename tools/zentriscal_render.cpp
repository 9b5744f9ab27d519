// zentriscal-render: renders the kaleidoscope of a picture from the
// command line, with the program's own sweep and picture files, and no
// window system.

#include "bitmap_sweep_host.h"
#include "exceptions.h"
#include "picture.h"
#include "picture_io.h"
#include "picture_streams.h"
#include "progress_bar.h"
#include "render_options.h"
#include "render_state.h"

#include <cstdio>
#include <new>
#include <string>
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

int Render(const RenderOptions& options)
{
    // What the Kaleidoscope command finds right after a picture was loaded:
    // Image1 holds the loaded picture and Image2 a copy of it, same size.
    TPicture source;
    LoadPicture(source, options.input);
    TPicture kaleidoscope;
    kaleidoscope.Assign(source);
    TBitmap* sourceBitmap = source.Bitmap();
    TBitmap* kaleidoscopeBitmap = kaleidoscope.Bitmap();
    if (!sourceBitmap || !kaleidoscopeBitmap)
        throw EInvalidGraphic("Bitmap image is not valid");

    // The render state as the window leaves it when the render starts.
    RenderState state;
    state.facetCount = options.facets;
    state.centerX = options.apexX;
    state.centerY = options.apexY;
    state.rotation = options.rotation;
    state.stopFlag = 0;

    ProgressBar bar(stderr, ProgressBar::Clock::now());
    BitmapSweepHost host(*sourceBitmap, *kaleidoscopeBitmap);
    if (!options.quiet && isatty(STDERR_FILENO)) {
        const double lastRow = sourceBitmap->Width() / 2;
        host.onPump = [&bar, &state, lastRow](int) {
            bar.Update(SweepFractionDone(state.sweepR, lastRow), ProgressBar::Clock::now());
        };
    }
    RunKaleidoscopeSweep(state, host);
    bar.Finish();

    SavePicture(kaleidoscope, options.output, options.format);
    return 0;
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

    try {
        RegisterQtPictureFormats();
        return Render(parsed.options);
    } catch (const Exception& failure) {
        return Fail(failure.Message);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory");
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    }
}
