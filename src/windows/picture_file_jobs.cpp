/*
 * Runs the opening and saving of picture files on background workers, with the bookkeeping in
 * Doc().fileJobs: one flag and one file name for loading, saving and exporting. Each job first
 * refuses conflicts by throwing, before it marks itself as running. Loads and saves then hand
 * RunInBackground two functions: the worker's, which uses only what it captured, and a completion,
 * which clears the flag, sets the notice, rethrows a failure and otherwise updates the window.
 * Exports have only their bookkeeping here, as a begin and end pair.
 */
#include "picture_file_jobs.h"

#include "document.h"
#include "engine/smooth_tile.h"
#include "engine/tile_fold.h"
#include "file_commands.h"
#include "graphics/exceptions.h"
#include "graphics/picture_files.h"
#include "load_save_window.h"
#include "main_view.h"
#include "main_window.h"
#include "outline_taken_out.h"
#include "picture_history_commands.h"
#include "platform/background_job.h"
#include "render_command.h"

#include <memory>
#include <optional>
#include <utility>

namespace zentriscal {

namespace {

// What the window does with a picture read in full: the steps of a
// completed Load, kept for Undo when it replaces an opened picture.
void ShowLoadedPicture(const std::string& fileName, std::unique_ptr<Image> picture,
    std::unique_ptr<Image> kaleidoscopeCopy)
{
    MainWindow& window = *Doc().state.mainWindow;
    const bool replacing = Doc().view.pictureOpened;
    std::optional<PictureSnapshot> before;
    // The snapshot has to come before SetBitmap replaces the picture. The first picture opened has
    // nothing to go back to, so it records no step.
    if (replacing)
        before = SnapshotForUndo(window);
    Doc().view.pictureOpened = true;
    NotePictureOpened(fileName);
    window.sourceImage->Picture().SetBitmap(std::move(picture));
    // The flag and the copy must be in place before onShow or showInFront below, since the show
    // steps use both.
    window.newSourceLoaded = true;
    window.loadedCopy = std::move(kaleidoscopeCopy);
    // The new picture is for choosing a wedge on, whichever view was showing.
    StopRender(window);
    window.sourceImage->show();
    window.kaleidoscopeImage->hide();
    // Showing the window runs its show steps; a window already shown (a
    // drop) runs them here.
    if (window.isVisible())
        window.onShow();
    else
        window.showInFront();
    Doc().loadSaveWindow->hide();
    if (replacing)
        RecordPictureStep(window, "Open " + ShownFileName(fileName), std::move(before));
}

// Refuses a job while another one of its kind runs (on usedName), or while
// one uses the same file: "Please wait: name is still being saved".
void RefuseWhileRunning(bool running, const std::string& usedName, const char* doing)
{
    if (running)
        throw InvalidOperationError(
            "Please wait: " + ShownFileName(usedName) + " is still being " + doing);
}
void RefuseWhileUsed(
    bool running, const std::string& usedName, const std::string& fileName, const char* doing)
{
    // Jobs of different kinds may overlap on different files: a.png can be opened while b.png is
    // being saved, but not while a.png itself is.
    RefuseWhileRunning(running && fileName == usedName, usedName, doing);
}

} // namespace

std::string ShownFileName(const std::string& fileName)
{
    // "/home/pictures/a.png" gives "a.png", and a name without a slash is returned whole. So is
    // one that ends in a slash, such as "pictures/", which would otherwise give an empty name.
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos || slash + 1 == fileName.size() ? fileName
                                                                      : fileName.substr(slash + 1);
}

bool PictureFileJobRunning()
{
    return Doc().fileJobs.loading || Doc().fileJobs.saving || Doc().fileJobs.exporting;
}

// All three checks throw before anything is stored, so a refused export leaves the running one's
// name intact. After a successful call EndExportJob must follow however the export ends, or every
// later export is refused.
void BeginExportJob(const std::string& fileName)
{
    RefuseWhileRunning(Doc().fileJobs.exporting, Doc().fileJobs.exportName, "exported");
    RefuseWhileUsed(Doc().fileJobs.loading, Doc().fileJobs.loadName, fileName, "opened");
    RefuseWhileUsed(Doc().fileJobs.saving, Doc().fileJobs.saveName, fileName, "saved");
    Doc().fileJobs.exporting = true;
    Doc().fileJobs.exportName = fileName;
}

void EndExportJob()
{
    Doc().fileJobs.exporting = false;
    Doc().fileJobs.exportName.clear();
}

bool ExportJobRunning()
{
    return Doc().fileJobs.exporting;
}

bool PictureLoadRunning()
{
    return Doc().fileJobs.loading;
}

// Only leaves a mark. The worker reads on to its end, and the load's completion then drops the
// result; until that moment the load counts as running and another one is refused. Without a load
// under way nothing happens.
void CancelPictureLoad()
{
    if (Doc().fileJobs.loading)
        Doc().fileJobs.loadCancelled = true;
}

void LoadSourcePicture(const std::string& fileName, std::function<void()> whenLoaded)
{
    RefuseWhileRunning(Doc().fileJobs.loading, Doc().fileJobs.loadName, "opened");
    RefuseWhileUsed(Doc().fileJobs.saving, Doc().fileJobs.saveName, fileName, "saved");
    RefuseWhileUsed(Doc().fileJobs.exporting, Doc().fileJobs.exportName, fileName, "exported");
    // Opening a picture stops a render under way now, not when the file has
    // been read: the render's picture is about to be replaced.
    StopRender(*Doc().state.mainWindow);
    Doc().fileJobs.loading = true;
    // Clears the mark of an earlier cancelled load, which would otherwise discard this one.
    Doc().fileJobs.loadCancelled = false;
    Doc().fileJobs.loadName = fileName;
    Doc().view.notice = "Opening " + ShownFileName(fileName) + " \u2026";
    // Slots shared by the two functions below: the worker fills them, and the completion moves the
    // pictures out once the worker is done.
    auto picture = std::make_shared<std::unique_ptr<Image>>();
    auto copy = std::make_shared<std::unique_ptr<Image>>();
    // The show steps copy the new picture into the kaleidoscope picture: the
    // worker makes that copy too (a large picture's copy would hold the
    // window for seconds).
    RunInBackground(
        [fileName, picture, copy] {
            *picture = ReadPictureFile(fileName);
            *copy = std::make_unique<Image>(**picture);
        },
        [fileName, picture, copy, whenLoaded = std::move(whenLoaded)](
            const std::exception_ptr& failure) {
            // Cleared before anything below can throw, so that a failed load doesn't block the
            // next one.
            Doc().fileJobs.loading = false;
            const bool cancelled = Doc().fileJobs.loadCancelled;
            Doc().view.notice = cancelled
                ? "Opening " + ShownFileName(Doc().fileJobs.loadName) + " cancelled"
                : std::string();
            // Tested before the failure: a cancelled load ends quietly even when its file could
            // not be read, and whenLoaded does not run.
            if (cancelled)
                return;
            if (failure)
                std::rethrow_exception(failure);
            ShowLoadedPicture(fileName, std::move(*picture), std::move(*copy));
            if (whenLoaded)
                whenLoaded();
        });
}

// Renders one repeating cell of the tiling from the source picture and writes it to the file. The
// kaleidoscope picture takes no part, so its unsaved mark stays as it is.
void SaveTileCellPicture(const std::string& fileName)
{
    RefuseWhileRunning(Doc().fileJobs.saving, Doc().fileJobs.saveName, "saved");
    RefuseWhileUsed(Doc().fileJobs.loading, Doc().fileJobs.loadName, fileName, "opened");
    RefuseWhileUsed(Doc().fileJobs.exporting, Doc().fileJobs.exportName, fileName, "exported");
    MainWindow& window = *Doc().state.mainWindow;
    if (!IsTileFacetCount(Doc().state.facetCount))
        throw InvalidOperationError(kTileNeedsTilingFacets);
    const HeldPicture& picture = window.sourceImage->Picture();
    if (!picture.Bitmap())
        throw InvalidOperationError("There is no picture to tile: open one first");
    std::shared_ptr<const Image> source = CleanSource(window);
    // The wedge is a copy, so moving its apex inside the picture leaves the selector's own wedge
    // alone. Like smooth and the encoding, it is fixed here, and changes made while the worker
    // runs don't reach this save.
    RenderState wedge = WedgeOf(Doc().state);
    KeepApexInside(wedge, source->Width(), source->Height());
    const double cell = TileCellFor(source->Width(), source->Height());
    const bool smooth = Doc().view.smooth;
    // Marked only after the checks and the copying, as an exception from those would otherwise
    // leave a save that never ends.
    Doc().fileJobs.saving = true;
    Doc().fileJobs.saveName = fileName;
    Doc().view.notice = "Saving " + ShownFileName(fileName) + " \u2026";
    RunInBackground(
        [fileName, source, wedge, cell, smooth, encoding = Doc().fileHistory.encoding] {
            const TileCellSize size = PeriodCellSize(wedge.facetCount, cell);
            Image tile(size.width, size.height);
            const TileLayout layout
                = PeriodCellLayout(wedge.facetCount, cell, size.width, size.height);
            if (smooth)
                RenderSmoothTile(wedge, cell, layout, *source, tile, RenderThreads());
            else
                RenderTile(wedge, cell, layout, *source, tile, RenderThreads());
            // Reached only with the whole cell rendered in memory, so a render that throws has not
            // touched the file.
            WritePictureFile(tile, fileName, encoding);
        },
        [fileName](const std::exception_ptr& failure) {
            Doc().fileJobs.saving = false;
            Doc().view.notice.clear();
            if (failure)
                std::rethrow_exception(failure);
            Doc().view.notice = "Saved " + ShownFileName(fileName);
        });
}

void SaveKaleidoscopePicture(const std::string& fileName, std::function<void()> whenDone)
{
    RefuseWhileRunning(Doc().fileJobs.saving, Doc().fileJobs.saveName, "saved");
    RefuseWhileUsed(Doc().fileJobs.loading, Doc().fileJobs.loadName, fileName, "opened");
    RefuseWhileUsed(Doc().fileJobs.exporting, Doc().fileJobs.exportName, fileName, "exported");
    const HeldPicture& shownPicture = Doc().state.mainWindow->kaleidoscopeImage->Picture();
    // Saving nothing must not look like a saved file.
    if (!shownPicture.Bitmap())
        throw InvalidOperationError("There is no kaleidoscope picture to save");
    // The worker writes a copy: the window may paint the next render meanwhile.
    std::shared_ptr<const Image> picture = CopyOfPicture(*shownPicture.Bitmap());
    // Tells the completion whether the kaleidoscope picture has changed since the copy was made.
    const int rendersBefore = Doc().view.completedRenders;
    Doc().fileJobs.saving = true;
    Doc().fileJobs.saveName = fileName;
    Doc().view.notice = "Saving " + ShownFileName(fileName) + " \u2026";
    RunInBackground(
        [fileName, picture, encoding = Doc().fileHistory.encoding] {
            WritePictureFile(*picture, fileName, encoding);
        },
        [fileName, rendersBefore, whenDone = std::move(whenDone)](
            const std::exception_ptr& failure) {
            Doc().fileJobs.saving = false;
            Doc().view.notice.clear();
            if (failure)
                std::rethrow_exception(failure);
            // Set only past the rethrow, so a failed save leaves the notice empty.
            Doc().view.notice = "Saved " + ShownFileName(fileName);
            // With a count of 4 at the start and 5 now, a render finished during the save: the
            // file holds the older picture, and the new one remains unsaved.
            if (Doc().view.completedRenders == rendersBefore)
                Doc().state.mainWindow->SetUnsaved(false);
            // Runs after any successful save, even if a newer render keeps the window unsaved, and
            // never after a failed one.
            if (whenDone)
                whenDone();
        });
}

} // namespace zentriscal
