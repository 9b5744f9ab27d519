/*
 * Keeps the wedge outline out of pixels that are read as the source picture. Both routes rely on
 * ComplementLastOutline undoing itself when applied twice, and on the record in outlineDrawnIn,
 * whose picture and generation must match for the outline to count as present. OutlineTakenOut
 * changes the shown picture for a scope; CleanSource changes only a copy.
 */
#include "outline_taken_out.h"

#include "document.h"
#include "engine/wedge_outline.h"
#include "main_window.h"

namespace zentriscal {

OutlineTakenOut::OutlineTakenOut(MainWindow& form)
    : picture_(form.sourceImage->Picture())
    , canvas_(form.sourceImage)
{
    if (Doc().state.outlineDrawnIn.picture != &picture_
        || Doc().state.outlineDrawnIn.generation != picture_.Generation() || !picture_.Bitmap())
        return;
    generation_ = picture_.Generation();
    ComplementLastOutline(Doc().state, canvas_->PictureCanvas());
    // An emptied record makes a nested scope return early, and lets the destructor notice an
    // outline drawn meanwhile.
    Doc().state.outlineDrawnIn = {};
    freshBefore_ = Doc().state.outlineFresh;
    Doc().state.outlineFresh = 1;
    takenOut_ = true;
}

OutlineTakenOut::~OutlineTakenOut()
{
    const bool untouched = Doc().state.outlineDrawnIn.picture == nullptr
        && picture_.Generation() == generation_ && picture_.Bitmap();
    if (!takenOut_ || !untouched)
        return;
    ComplementLastOutline(Doc().state, canvas_->PictureCanvas());
    Doc().state.outlineDrawnIn = { &picture_, generation_ };
    Doc().state.outlineFresh = freshBefore_;
}

std::unique_ptr<const Image> CleanSource(MainWindow& form)
{
    const HeldPicture& picture = form.sourceImage->Picture();
    auto source = std::make_unique<Image>(*picture.Bitmap());
    // The record stays as it is, because the shown picture still carries its outline.
    if (Doc().state.outlineDrawnIn.picture == &picture
        && Doc().state.outlineDrawnIn.generation == picture.Generation())
        ComplementLastOutline(Doc().state, source->canvas);
    return source;
}

} // namespace zentriscal
