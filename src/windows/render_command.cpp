#include "render_command.h"

#include "main_view.h"
#include "main_window.h"
#include "wedge_outline.h"

#include <cstdint>

namespace zentriscal {

namespace {

// Counts the render as running while it lives, failures included.
class RunningRender
{
public:
    RunningRender()
    {
        ++view.renders;
        view.progress = 0;
    }
    ~RunningRender() { --view.renders; }
    RunningRender(const RunningRender&) = delete;
    RunningRender& operator=(const RunningRender&) = delete;
};

// The wedge outline is a view aid, not part of the source picture: while a
// render samples the picture, the outline is taken out of it, and put back
// when the render ends (however it ends) if the picture is still the same
// one and no outline was drawn meanwhile. While it is out, the outline
// counts as fresh, so that one drawn meanwhile (the source view shown inside
// the render's pump) erases nothing. A render started inside this one finds
// the outline already out.
class OutlineTakenOut
{
public:
    explicit OutlineTakenOut(MainWindow& form)
        : picture_(form.sourceImage->Picture())
        , canvas_(form.sourceImage)
    {
        if (shared.outlineDrawnIn.picture != &picture_
            || shared.outlineDrawnIn.generation != picture_.Generation() || !picture_.Bitmap())
            return;
        generation_ = picture_.Generation();
        ComplementLastOutline(shared, canvas_->Canvas());
        shared.outlineDrawnIn = {};
        freshBefore_ = shared.outlineFresh;
        shared.outlineFresh = 1;
        takenOut_ = true;
    }
    ~OutlineTakenOut()
    {
        const bool untouched = shared.outlineDrawnIn.picture == nullptr
            && picture_.Generation() == generation_ && picture_.Bitmap();
        if (!takenOut_ || !untouched)
            return;
        ComplementLastOutline(shared, canvas_->Canvas());
        shared.outlineDrawnIn = { &picture_, generation_ };
        shared.outlineFresh = freshBefore_;
    }
    OutlineTakenOut(const OutlineTakenOut&) = delete;
    OutlineTakenOut& operator=(const OutlineTakenOut&) = delete;

private:
    TPicture& picture_;
    TImage* canvas_;
    std::uint64_t generation_ = 0;
    std::int32_t freshBefore_ = 0;
    bool takenOut_ = false;
};

} // namespace

void RunRenderCommand(
    MainWindow& form, const std::string& doneNotice, const std::function<void()>& paint)
{
    KeepApexInside(shared, form.sourceImage->Width(), form.sourceImage->Height());
    form.kaleidoscopeImage->Show();
    form.sourceImage->Hide();
    shared.stopFlag = 0;
    form.wedgeTimer->SetEnabled(false);

    RunningRender running;
    {
        const OutlineTakenOut cleanSource(form);
        paint();
    }
    // Only a stop sets the flag again: the painting ran to its end.
    if (shared.stopFlag == 0) {
        ++view.completedRenders;
        form.SetUnsaved(true);
        view.notice = doneNotice;
    }

    form.sourceImage->Show();
    form.kaleidoscopeImage->Hide();
    form.wedgeTimer->SetEnabled(true);
}

} // namespace zentriscal
