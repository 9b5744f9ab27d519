#include "render_command.h"

#include "main_view.h"
#include "main_window.h"
#include "outline_taken_out.h"
#include "picture_history_commands.h"

#include <optional>
#include <utility>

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

} // namespace

void RunRenderCommand(MainWindow& form, const std::string& stepName, const std::string& doneNotice,
    const std::function<void()>& paint)
{
    KeepApexInside(shared, form.sourceImage->Width(), form.sourceImage->Height());
    form.kaleidoscopeImage->Show();
    form.sourceImage->Hide();
    shared.stopFlag = 0;
    form.wedgeTimer->SetEnabled(false);

    RunningRender running;
    std::optional<PictureSnapshot> before;
    {
        const OutlineTakenOut cleanSource(form);
        before = SnapshotForUndo(form);
        paint();
    }
    // A stopped painting has changed the kaleidoscope too: Undo brings back
    // the picture it replaced.
    RecordPictureStep(form, stepName, std::move(before));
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
