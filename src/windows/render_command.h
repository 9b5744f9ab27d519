#pragma once

#include "picture_history.h"
#include "render_job.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zentriscal {

class MainWindow;

// A render the main window has under way: its job on the workers, and what
// its end does (the step Undo takes back, the notice of a render done).
struct RunningRender
{
    std::unique_ptr<RenderJob> job;
    std::string stepName;
    std::string doneNotice;
    std::optional<PictureSnapshot> before;
};

// How a render command makes its job: from the clean source picture (the
// wedge outline taken out) and the render state of the wedge.
using RenderJobMaker
    = std::function<std::unique_ptr<RenderJob>(std::shared_ptr<const Image> source)>;

// What every command that paints the kaleidoscope picture does around its
// painting. It ends a render under way first (as Stop does). It never starts
// from an apex off the source picture (that would paint only black): such an
// apex moves to the picture's centre first. It switches to the kaleidoscope
// view with the wedge selector's timer off and the stop flag down, and
// starts the job on the workers with the source as it is now, without the
// wedge outline. While the job runs, the window stays live: the
// kaleidoscope view shows the finished parts of the picture as they come
// (ShowRenderProgress, at the pace of the display), the status bar its
// progress and Stop. At its end (EndRender) the source view returns with the
// timer on; a painting that ran to its end marks the kaleidoscope unsaved
// and leaves doneNotice in the status bar. The painting, finished or
// stopped, is a step Undo takes back under stepName. A failure that ends
// the job is shown in the standard display, and the view stays as it is.
void StartRenderCommand(MainWindow& form, const std::string& stepName,
    const std::string& doneNotice, const RenderJobMaker& makeJob);

// Brings the kaleidoscope view up to date with the render under way, and
// ends the render when its job has ended. Run by the window's render timer.
void ShowRenderProgress(MainWindow& form);

// Sets the stop flag, as every command that stops a render does; a render
// under way ends after the rows under way, keeping what it painted, and its
// end runs before this returns.
void StopRender(MainWindow& form);

// Whether a render is under way.
bool RenderRunning(const MainWindow& form);

// The threads the window's renders share their rows among: one for each of
// the machine's processors.
int RenderThreads();

// The wedge the render commands paint: the state's facet count, apex and
// rotation, in a render state of its own.
RenderState WedgeOf(const RenderState& state);

// Makes the kaleidoscope picture a bitmap of width x height for a render
// that paints every pixel at the source's size: a picture of another size
// is replaced by a blank one.
void KaleidoscopeAtSourceSize(MainWindow& form, int width, int height);

// What the tile's commands say at a facet count that does not tile.
inline constexpr const char* kTileNeedsTilingFacets = "A tile needs 6, 8 or 12 facets";

// The tile's cell for a source of this size: the one set in the Wedge…
// dialog, or the default (a quarter of the shorter side).
int TileCellFor(int sourceWidth, int sourceHeight);

} // namespace zentriscal
