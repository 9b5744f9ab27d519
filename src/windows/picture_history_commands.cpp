#include "picture_history_commands.h"

#include "document.h"
#include "file_commands.h"
#include "main_view.h"
#include "main_window.h"
#include "outline_taken_out.h"
#include "render_command.h"

#include <QAction>

#include "platform/background_job.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace zentriscal {

namespace {

const Image* HeldBitmap(const PictureView& image)
{
    const Image* bitmap = image.Picture().Bitmap();
    return bitmap && bitmap->Width() > 0 && bitmap->Height() > 0 ? bitmap : nullptr;
}

// Pictures from this size on get their copies kept for Undo made in memory
// a worker made ready; smaller ones are copied at once.
constexpr std::size_t kSpareFrom = std::size_t(16) << 20;
// Larger ones too: a spare of their size would be a lot of memory to hold
// unused.
constexpr std::size_t kSpareUpTo = std::size_t(256) << 20;

// The picture to keep for live: one held already with the same pixels
// (sibling, or one of the history's newest steps), else a copy.
std::shared_ptr<const Image> Kept(const Image* live, const std::shared_ptr<const Image>& sibling)
{
    if (!live)
        return nullptr;
    if (sibling && SamePixels(*sibling, *live))
        return sibling;
    if (auto held = Doc().pictureHistory.SamePicture(*live))
        return held;
    return CopyOfPicture(*live);
}

void ShowIn(PictureView& image, const std::shared_ptr<const Image>& picture)
{
    if (picture)
        image.Picture().SetBitmap(std::make_unique<Image>(*picture));
    else
        image.Picture().SetBitmap(nullptr);
}

void ShowEditCommands(MainWindow& form)
{
    form.undoAction->setEnabled(Doc().pictureHistory.CanUndo());
    form.redoAction->setEnabled(Doc().pictureHistory.CanRedo());
}

// Puts the pictures of state back, and shows the one the step changed: the
// source view when the source changed (for the next wedge), otherwise the
// kaleidoscope. shownSource is the source picture as the history keeps it
// now: the same picture kept means the same pixels.
void ShowSnapshot(
    MainWindow& form, const PictureSnapshot& state, const std::shared_ptr<const Image>& shownSource)
{
    const bool sourceChanged = state.source != shownSource;
    if (sourceChanged) {
        const bool sizeChanged = !shownSource || !state.source
            || shownSource->Width() != state.source->Width()
            || shownSource->Height() != state.source->Height();
        ShowIn(*form.sourceImage, state.source);
        // The restored picture holds no outline: draw the next one afresh.
        Doc().state.outlineFresh = 1;
        if (sizeChanged)
            ViewNewPicture();
    }
    ShowIn(*form.kaleidoscopeImage, state.kaleidoscope);
    form.kaleidoscopeImage->SetWidth(form.sourceImage->Width());
    form.kaleidoscopeImage->SetHeight(form.sourceImage->Height());
    KeepApexInside(
        Doc().state, form.sourceImage->Picture().Width(), form.sourceImage->Picture().Height());
    Doc().fileHistory.titleName = state.titleName;
    form.SetUnsaved(state.unsaved);
    // A save finishing later wrote the pictures before this step.
    ++Doc().view.completedRenders;
    if (sourceChanged) {
        form.sourceImage->show();
        form.kaleidoscopeImage->hide();
        KeepTicking(*form.wedgeTimer);
    } else {
        form.wedgeTimer->stop();
        form.sourceImage->hide();
        form.kaleidoscopeImage->show();
    }
}

// Undo and Redo in one: take is the history's step in the chosen direction.
template <typename Take>
void TakeStep(MainWindow& form, const std::string& done, const std::string& name, Take take)
{
    if (RenderRunning(form)) {
        Doc().view.notice = "A render is under way: Esc stops it";
        return;
    }
    // Pictures too large to keep are left behind: the step is taken, and
    // the way back to them is gone.
    std::optional<PictureSnapshot> current = SnapshotForUndo(form);
    const bool kept = current.has_value();
    const std::shared_ptr<const Image> shownSource = kept ? current->source : nullptr;
    const PictureSnapshot state = take(kept ? std::move(*current) : PictureSnapshot {}, kept);
    ShowSnapshot(form, state, shownSource);
    ShowEditCommands(form);
    Doc().view.notice = done + name;
}

} // namespace

std::shared_ptr<const Image> CopyOfPicture(const Image& live)
{
    std::shared_ptr<Image> copy = std::move(Doc().spareCopy);
    if (!copy || copy->Width() != live.Width() || copy->Height() != live.Height())
        return std::make_shared<const Image>(live);
    std::copy_n(
        live.Bits(), std::size_t(live.Width()) * std::size_t(live.Height()), copy->ScanLine(0));
    return copy;
}

std::optional<PictureSnapshot> SnapshotForUndo(MainWindow& form)
{
    const OutlineTakenOut cleanSource(form);
    const Image* source = HeldBitmap(*form.sourceImage);
    const Image* kaleidoscope = HeldBitmap(*form.kaleidoscopeImage);
    const std::size_t bytes
        = (source ? PictureBytes(*source) : 0) + (kaleidoscope ? PictureBytes(*kaleidoscope) : 0);
    if (bytes > Doc().pictureHistory.Budget())
        return std::nullopt;
    PictureSnapshot snapshot;
    snapshot.source = Kept(source, nullptr);
    snapshot.kaleidoscope = Kept(kaleidoscope, snapshot.source);
    snapshot.unsaved = form.unsaved;
    snapshot.titleName = Doc().fileHistory.titleName;
    return snapshot;
}

void RecordPictureStep(
    MainWindow& form, const std::string& name, std::optional<PictureSnapshot> before)
{
    if (before)
        Doc().pictureHistory.Record(name, std::move(*before));
    else
        Doc().pictureHistory.Clear();
    ShowEditCommands(form);
}

void KeepSpareCopyReady(MainWindow& form)
{
    Document& document = Doc();
    const Image* source = HeldBitmap(*form.sourceImage);
    if (!source || document.makingSpareCopy || RenderRunning(form))
        return;
    const std::size_t bytes = PictureBytes(*source);
    const int width = source->Width();
    const int height = source->Height();
    if (bytes < kSpareFrom || bytes > kSpareUpTo
        || (document.spareCopy && document.spareCopy->Width() == width
            && document.spareCopy->Height() == height))
        return;
    document.spareCopy.reset();
    document.makingSpareCopy = true;
    auto made = std::make_shared<std::shared_ptr<Image>>();
    RunInBackground(
        // Made white: every page is touched here, not on the window's thread.
        [made, width, height] { *made = std::make_shared<Image>(width, height); },
        [made, life = document.life](const std::exception_ptr& failure) {
            if (Doc().life != life)
                return;
            Doc().makingSpareCopy = false;
            // Without the memory, copies are made as before.
            if (!failure)
                Doc().spareCopy = std::move(*made);
        });
}

void ForgetPictureSteps(MainWindow& form)
{
    Doc().pictureHistory.Clear();
    ShowEditCommands(form);
}

void UndoPictureStep(MainWindow& form)
{
    if (!Doc().pictureHistory.CanUndo())
        return;
    const std::string name = Doc().pictureHistory.UndoName();
    TakeStep(form, "Undone: ", name, [](PictureSnapshot current, bool kept) {
        PictureSnapshot state = Doc().pictureHistory.Undo(std::move(current));
        if (!kept)
            Doc().pictureHistory.ForgetRedo();
        return state;
    });
}

void RedoPictureStep(MainWindow& form)
{
    if (!Doc().pictureHistory.CanRedo())
        return;
    const std::string name = Doc().pictureHistory.RedoName();
    TakeStep(form, "Redone: ", name, [](PictureSnapshot current, bool kept) {
        PictureSnapshot state = Doc().pictureHistory.Redo(std::move(current));
        if (!kept)
            Doc().pictureHistory.ForgetUndo();
        return state;
    });
}

} // namespace zentriscal
