#include "outline_taken_out.h"

#include "engine/wedge_outline.h"
#include "main_window.h"

namespace zentriscal {

OutlineTakenOut::OutlineTakenOut(MainWindow& form)
    : picture_(form.sourceImage->Picture())
    , canvas_(form.sourceImage)
{
    if (shared.outlineDrawnIn.picture != &picture_
        || shared.outlineDrawnIn.generation != picture_.Generation() || !picture_.Bitmap())
        return;
    generation_ = picture_.Generation();
    ComplementLastOutline(shared, canvas_->PictureCanvas());
    shared.outlineDrawnIn = {};
    freshBefore_ = shared.outlineFresh;
    shared.outlineFresh = 1;
    takenOut_ = true;
}

OutlineTakenOut::~OutlineTakenOut()
{
    const bool untouched = shared.outlineDrawnIn.picture == nullptr
        && picture_.Generation() == generation_ && picture_.Bitmap();
    if (!takenOut_ || !untouched)
        return;
    ComplementLastOutline(shared, canvas_->PictureCanvas());
    shared.outlineDrawnIn = { &picture_, generation_ };
    shared.outlineFresh = freshBefore_;
}

std::unique_ptr<const Image> CleanSource(MainWindow& form)
{
    const HeldPicture& picture = form.sourceImage->Picture();
    auto source = std::make_unique<Image>(*picture.Bitmap());
    if (shared.outlineDrawnIn.picture == &picture
        && shared.outlineDrawnIn.generation == picture.Generation())
        ComplementLastOutline(shared, source->canvas);
    return source;
}

} // namespace zentriscal
