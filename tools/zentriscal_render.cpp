// zentriscal-render: renders the kaleidoscope of a BMP picture from the
// command line, with the program's own sweep and picture files, and no
// window system.

#include "batch_sweep_host.h"
#include "exceptions.h"
#include "picture.h"
#include "progress_bar.h"
#include "render_options.h"
#include "shared_state.h"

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

// Draws the progress bar at the sweep's pumps.
class ProgressAtPumps final : public BatchSweepHost::PumpHook
{
public:
    ProgressAtPumps(ProgressBar& bar, int sourceWidth)
        : bar_(bar)
        , lastRow_(sourceWidth / 2)
    { }
    void Pumped() override
    {
        bar_.Update(SweepFractionDone(sweepR, lastRow_), ProgressBar::Clock::now());
    }

private:
    ProgressBar& bar_;
    double lastRow_;
};

int Render(const RenderOptions& options)
{
    // What the Kaleidoscope command finds right after a picture was loaded:
    // Image1 holds the loaded picture and Image2 a copy of it, same size.
    TPicture source;
    source.LoadFromFile(options.input);
    TPicture kaleidoscope;
    kaleidoscope.Assign(source);
    TBitmap* sourceBitmap = source.Bitmap();
    TBitmap* kaleidoscopeBitmap = kaleidoscope.Bitmap();
    if (!sourceBitmap || !kaleidoscopeBitmap)
        throw EInvalidGraphic("Bitmap image is not valid");

    // The shared state as the window leaves it when the render starts.
    facetCount = options.facets;
    centerX = options.apexX;
    centerY = options.apexY;
    rotation = options.rotation;
    stopFlag = 0;

    ProgressBar bar(stderr, ProgressBar::Clock::now());
    ProgressAtPumps progress(bar, sourceBitmap->Width());
    const bool showProgress = !options.quiet && isatty(STDERR_FILENO);
    BatchSweepHost host(*sourceBitmap, *kaleidoscopeBitmap, showProgress ? &progress : nullptr);
    RunKaleidoscopeSweep(host);
    bar.Finish();

    kaleidoscope.SaveToFile(options.output);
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
        return Render(parsed.options);
    } catch (const Exception& failure) {
        return Fail(failure.Message);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory");
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    }
}
