#include "render_command.h"

#include "document.h"
#include "main_view.h"
#include "main_window.h"
#include "outline_taken_out.h"
#include "picture_history_commands.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace zentriscal {

namespace {

// The source picture's bitmap (a blank white one of the control's size
// before any load).
const Image& SourceBitmap(MainWindow& form)
{
    form.sourceImage->PictureCanvas(PixelRect {});
    return *form.sourceImage->Picture().Bitmap();
}

// The closing steps of a render whose job has ended and shown all it
// painted.
void EndRender(MainWindow& form)
{
    RunningRender render = std::move(*form.render);
    form.render.reset();
    form.renderTimer->stop();
    if (std::exception_ptr failure = render.job->Failure())
        std::rethrow_exception(failure);
    // A stopped painting has changed the kaleidoscope too: Undo brings back
    // the picture it replaced.
    RecordPictureStep(form, render.stepName, std::move(render.before));
    if (!render.job->StopRequested()) {
        ++Doc().view.completedRenders;
        form.SetUnsaved(true);
        Doc().view.notice = render.doneNotice;
    }
    form.sourceImage->show();
    form.kaleidoscopeImage->hide();
    KeepTicking(*form.wedgeTimer);
}

// Shows what the job finished since the last look; returns whether it has
// ended.
bool ShowFinished(MainWindow& form)
{
    std::vector<PixelRect> changed;
    Image* shown = form.kaleidoscopeImage->Picture().Bitmap();
    Image none;
    const bool ended = form.render->job->Show(shown ? *shown : none, changed);
    for (const PixelRect& area : changed)
        form.kaleidoscopeImage->InvalidatePicture(area);
    Doc().view.progress = form.render->job->Percent();
    return ended;
}

} // namespace

void StartRenderCommand(MainWindow& form, const std::string& stepName,
    const std::string& doneNotice, const RenderJobMaker& makeJob)
{
    StopRender(form);
    KeepApexInside(Doc().state, form.sourceImage->Width(), form.sourceImage->Height());
    form.kaleidoscopeImage->show();
    form.sourceImage->hide();
    Doc().state.stopFlag = 0;
    form.wedgeTimer->stop();

    RunningRender render;
    render.stepName = stepName;
    render.doneNotice = doneNotice;
    std::shared_ptr<const Image> source;
    {
        const OutlineTakenOut cleanSource(form);
        render.before = SnapshotForUndo(form);
        const Image& bitmap = SourceBitmap(form);
        // The picture kept for Undo holds the same pixels: share it.
        source = render.before && render.before->source ? render.before->source
                                                        : std::make_shared<const Image>(bitmap);
    }
    render.job = makeJob(std::move(source));
    form.render = std::make_unique<RunningRender>(std::move(render));
    Doc().view.progress = 0;
    KeepTicking(*form.renderTimer);
}

void ShowRenderProgress(MainWindow& form)
{
    if (form.render && ShowFinished(form))
        EndRender(form);
}

void StopRender(MainWindow& form)
{
    Doc().state.stopFlag = 1;
    if (!form.render)
        return;
    form.render->job->Stop();
    ShowFinished(form);
    EndRender(form);
}

RenderState WedgeOf(const RenderState& state)
{
    RenderState wedge;
    wedge.facetCount = state.facetCount;
    wedge.centerX = state.centerX;
    wedge.centerY = state.centerY;
    wedge.rotation = state.rotation;
    return wedge;
}

void KaleidoscopeAtSourceSize(MainWindow& form, int width, int height)
{
    form.kaleidoscopeImage->PictureCanvas(PixelRect {});
    const Image* target = form.kaleidoscopeImage->Picture().Bitmap();
    if (target->Width() != width || target->Height() != height)
        form.kaleidoscopeImage->Picture().SetBitmap(std::make_unique<Image>(width, height));
}

bool RenderRunning(const MainWindow& form)
{
    return form.render != nullptr;
}

int RenderThreads()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 256);
}

} // namespace zentriscal
