#include "picture_file_jobs.h"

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

// The jobs under way: at most one read and one write.
struct FileJobs
{
    bool loading = false;
    bool loadCancelled = false;
    std::string loadName;
    bool saving = false;
    std::string saveName;
    bool exporting = false;
    std::string exportName;
};
FileJobs jobs;

// What the window does with a picture read in full: the steps of a
// completed Load, kept for Undo when it replaces an opened picture.
void ShowLoadedPicture(const std::string& fileName, std::unique_ptr<Image> picture,
    std::unique_ptr<Image> kaleidoscopeCopy)
{
    MainWindow& window = *shared.mainWindow;
    const bool replacing = view.pictureOpened;
    std::optional<PictureSnapshot> before;
    if (replacing)
        before = SnapshotForUndo(window);
    view.pictureOpened = true;
    NotePictureOpened(fileName);
    window.sourceImage->Picture().SetBitmap(std::move(picture));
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
    loadSaveWindow->hide();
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
    RefuseWhileRunning(running && fileName == usedName, usedName, doing);
}

} // namespace

std::string ShownFileName(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos || slash + 1 == fileName.size() ? fileName
                                                                      : fileName.substr(slash + 1);
}

bool PictureFileJobRunning()
{
    return jobs.loading || jobs.saving || jobs.exporting;
}

void BeginExportJob(const std::string& fileName)
{
    RefuseWhileRunning(jobs.exporting, jobs.exportName, "exported");
    RefuseWhileUsed(jobs.loading, jobs.loadName, fileName, "opened");
    RefuseWhileUsed(jobs.saving, jobs.saveName, fileName, "saved");
    jobs.exporting = true;
    jobs.exportName = fileName;
}

void EndExportJob()
{
    jobs.exporting = false;
    jobs.exportName.clear();
}

bool ExportJobRunning()
{
    return jobs.exporting;
}

bool PictureLoadRunning()
{
    return jobs.loading;
}

void CancelPictureLoad()
{
    if (jobs.loading)
        jobs.loadCancelled = true;
}

void LoadSourcePicture(const std::string& fileName, std::function<void()> whenLoaded)
{
    RefuseWhileRunning(jobs.loading, jobs.loadName, "opened");
    RefuseWhileUsed(jobs.saving, jobs.saveName, fileName, "saved");
    RefuseWhileUsed(jobs.exporting, jobs.exportName, fileName, "exported");
    // Opening a picture stops a render under way now, not when the file has
    // been read: the render's picture is about to be replaced.
    StopRender(*shared.mainWindow);
    jobs.loading = true;
    jobs.loadCancelled = false;
    jobs.loadName = fileName;
    view.notice = "Opening " + ShownFileName(fileName) + " \u2026";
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
            jobs.loading = false;
            const bool cancelled = jobs.loadCancelled;
            view.notice = cancelled ? "Opening " + ShownFileName(jobs.loadName) + " cancelled"
                                    : std::string();
            if (cancelled)
                return;
            if (failure)
                std::rethrow_exception(failure);
            ShowLoadedPicture(fileName, std::move(*picture), std::move(*copy));
            if (whenLoaded)
                whenLoaded();
        });
}

void SaveTileCellPicture(const std::string& fileName)
{
    RefuseWhileRunning(jobs.saving, jobs.saveName, "saved");
    RefuseWhileUsed(jobs.loading, jobs.loadName, fileName, "opened");
    RefuseWhileUsed(jobs.exporting, jobs.exportName, fileName, "exported");
    MainWindow& window = *shared.mainWindow;
    if (!IsTileFacetCount(shared.facetCount))
        throw InvalidOperationError(kTileNeedsTilingFacets);
    const HeldPicture& picture = window.sourceImage->Picture();
    if (!picture.Bitmap())
        throw InvalidOperationError("There is no picture to tile: open one first");
    std::shared_ptr<const Image> source = CleanSource(window);
    RenderState wedge = WedgeOf(shared);
    KeepApexInside(wedge, source->Width(), source->Height());
    const double cell = TileCellFor(source->Width(), source->Height());
    const bool smooth = view.smooth;
    jobs.saving = true;
    jobs.saveName = fileName;
    view.notice = "Saving " + ShownFileName(fileName) + " \u2026";
    RunInBackground(
        [fileName, source, wedge, cell, smooth] {
            const TileCellSize size = PeriodCellSize(wedge.facetCount, cell);
            Image tile(size.width, size.height);
            const TileLayout layout
                = PeriodCellLayout(wedge.facetCount, cell, size.width, size.height);
            if (smooth)
                RenderSmoothTile(wedge, cell, layout, *source, tile, RenderThreads());
            else
                RenderTile(wedge, cell, layout, *source, tile, RenderThreads());
            WritePictureFile(tile, fileName);
        },
        [fileName](const std::exception_ptr& failure) {
            jobs.saving = false;
            view.notice.clear();
            if (failure)
                std::rethrow_exception(failure);
            view.notice = "Saved " + ShownFileName(fileName);
        });
}

void SaveKaleidoscopePicture(const std::string& fileName, std::function<void()> whenDone)
{
    RefuseWhileRunning(jobs.saving, jobs.saveName, "saved");
    RefuseWhileUsed(jobs.loading, jobs.loadName, fileName, "opened");
    RefuseWhileUsed(jobs.exporting, jobs.exportName, fileName, "exported");
    const HeldPicture& shownPicture = shared.mainWindow->kaleidoscopeImage->Picture();
    // Saving nothing must not look like a saved file.
    if (!shownPicture.Bitmap())
        throw InvalidOperationError("There is no kaleidoscope picture to save");
    // The worker writes a copy: the window may paint the next render meanwhile.
    auto picture = std::make_shared<const Image>(*shownPicture.Bitmap());
    const int rendersBefore = view.completedRenders;
    jobs.saving = true;
    jobs.saveName = fileName;
    view.notice = "Saving " + ShownFileName(fileName) + " \u2026";
    RunInBackground([fileName, picture] { WritePictureFile(*picture, fileName); },
        [fileName, rendersBefore, whenDone = std::move(whenDone)](
            const std::exception_ptr& failure) {
            jobs.saving = false;
            view.notice.clear();
            if (failure)
                std::rethrow_exception(failure);
            view.notice = "Saved " + ShownFileName(fileName);
            if (view.completedRenders == rendersBefore)
                shared.mainWindow->SetUnsaved(false);
            if (whenDone)
                whenDone();
        });
}

} // namespace zentriscal
