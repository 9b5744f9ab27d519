#include "main_view.h"

#include "document.h"

#include "engine/preview_render.h"
#include "engine/seamless_fill.h"
#include "engine/smooth_render.h"
#include "engine/smooth_tile.h"
#include "engine/tile_fold.h"
#include "engine/wedge_outline.h"
#include "graphics/downscale.h"
#include "main_window.h"
#include "platform/background_job.h"
#include "render_command.h"
#include "zoom.h"

namespace zentriscal {

namespace {

// Fits the source picture into the preview's size, with the remembered
// outline taken out of it for the time of the copy when the picture holds it.
void FitSource(MainWindow& form, Image& source, int width, int height)
{
    LivePreview& preview = Doc().livePreview;
    const HeldPicture& picture = form.sourceImage->Picture();
    const bool outlined = Doc().state.outlineDrawnIn.picture == &picture
        && Doc().state.outlineDrawnIn.generation == picture.Generation();
    if (outlined)
        ComplementLastOutline(Doc().state, source.canvas);
    auto fitted = std::make_shared<Image>(width, height);
    ShrinkByAveraging(source, *fitted, Rect(0, 0, width, height));
    if (outlined)
        ComplementLastOutline(Doc().state, source.canvas);
    preview.fitted = std::move(fitted);
    preview.fittedFrom = &source;
    preview.fittedVersion = picture.Generation();
    preview.fromWidth = source.Width();
    preview.fromHeight = source.Height();
    preview.current = false;
}

// Paints the preview of the fitted source (scaled from a source of
// sourceWidth x sourceHeight) into target, on the calling thread.
void PaintPreview(const PreviewPicture& picture, int sourceWidth, int sourceHeight,
    RenderState& own, Image& fitted, Image& target)
{
    const double scaleX = static_cast<double>(picture.width) / sourceWidth;
    const double scaleY = static_cast<double>(picture.height) / sourceHeight;
    // The fill and the tile of the fitted source, with the apex scaled as
    // the kaleidoscope's is (and the tile's cell with the picture's width).
    RenderState scaled;
    scaled.facetCount = picture.wedge.facetCount;
    scaled.rotation = picture.wedge.rotation;
    scaled.centerX = static_cast<float>(static_cast<double>(picture.wedge.apexX) * scaleX);
    scaled.centerY = static_cast<float>(static_cast<double>(picture.wedge.apexY) * scaleY);
    const double scaledCell = picture.cell * scaleX;
    const TileLayout layout = CentredTileLayout(picture.width, picture.height);
    switch (picture.kind) {
    case RenderKind::Fill:
        if (picture.smooth)
            RenderSmoothFill(scaled, fitted, target, RenderThreads());
        else
            RenderSeamlessFill(scaled, fitted, target, RenderThreads());
        break;
    case RenderKind::Tile:
        if (picture.smooth)
            RenderSmoothTile(scaled, scaledCell, layout, fitted, target, RenderThreads());
        else
            RenderTile(scaled, scaledCell, layout, fitted, target, RenderThreads());
        break;
    case RenderKind::Kaleidoscope:
        if (picture.smooth)
            RenderScaledSmoothKaleidoscope(
                picture.wedge, scaleX, scaleY, fitted, target, RenderThreads());
        else
            RenderScaledKaleidoscope(own, picture.wedge, scaleX, scaleY, fitted, target);
        break;
    }
}

// Paints the wanted preview on a worker; the window shows it when it is
// done, and then looks whether the wedge moved on meanwhile.
void StartPainting(const PreviewPicture& wanted, int sourceWidth, int sourceHeight)
{
    LivePreview& preview = Doc().livePreview;
    preview.painting = true;
    auto painted = std::make_shared<std::unique_ptr<Image>>();
    RunInBackground(
        [wanted, sourceWidth, sourceHeight, painted, state = preview.state,
            fitted = preview.fitted] {
            auto target = std::make_unique<Image>(wanted.width, wanted.height);
            PaintPreview(wanted, sourceWidth, sourceHeight, *state, *fitted, *target);
            *painted = std::move(target);
        },
        [wanted, painted, life = Doc().life](const std::exception_ptr& failure) {
            // A preview of a document since replaced is nobody's.
            if (Doc().life != life)
                return;
            LivePreview& now = Doc().livePreview;
            now.painting = false;
            if (failure)
                std::rethrow_exception(failure);
            MainWindow& form = *Doc().state.mainWindow;
            if (!form.previewImage->Visible())
                return;
            form.previewImage->Picture().SetBitmap(std::move(*painted));
            form.previewImage->InvalidatePicture(Rect(0, 0, wanted.width, wanted.height));
            now.shown = wanted;
            now.current = true;
        });
}

} // namespace

bool LivePreviewPainting()
{
    return Doc().livePreview.painting;
}

void UpdateLivePreview(MainWindow& form)
{
    LivePreview& preview = Doc().livePreview;
    if (!form.previewImage->Visible() || preview.painting)
        return;
    Image* source = form.sourceImage->Picture().Bitmap();
    if (!source || source->Width() == 0 || source->Height() == 0)
        return;
    const double zoom = PreviewZoom(form);
    PreviewPicture wanted;
    wanted.width = ShownLength(source->Width(), zoom);
    wanted.height = ShownLength(source->Height(), zoom);
    if (!preview.fitted || preview.fittedFrom != source
        || preview.fittedVersion != form.sourceImage->Picture().Generation()
        || preview.fromWidth != source->Width() || preview.fromHeight != source->Height()
        || preview.fitted->Width() != wanted.width || preview.fitted->Height() != wanted.height)
        FitSource(form, *source, wanted.width, wanted.height);

    const Image* target = form.previewImage->Picture().Bitmap();
    if (!target || target->Width() != wanted.width || target->Height() != wanted.height) {
        form.previewImage->Picture().SetBitmap(
            std::make_unique<Image>(wanted.width, wanted.height));
        preview.current = false;
    }

    // While the pointer is over the source, the preview shows what a press
    // there would give; elsewhere, the wedge the Kaleidoscope command takes.
    wanted.wedge.apexX = Doc().view.hovering ? Doc().state.pointerX : Doc().state.centerX;
    wanted.wedge.apexY = Doc().view.hovering ? Doc().state.pointerY : Doc().state.centerY;
    wanted.wedge.rotation = Doc().state.rotation;
    wanted.wedge.facetCount = Doc().state.facetCount;
    // The tile shows only at the counts that tile; at others, the
    // kaleidoscope.
    wanted.kind
        = Doc().view.chosenRender == RenderKind::Tile && !IsTileFacetCount(wanted.wedge.facetCount)
        ? RenderKind::Kaleidoscope
        : Doc().view.chosenRender;
    wanted.smooth = Doc().view.smooth;
    // The tile's cell matters to the tile alone.
    wanted.cell
        = wanted.kind == RenderKind::Tile ? TileCellFor(source->Width(), source->Height()) : 0;
    if (preview.current && wanted == preview.shown)
        return;
    StartPainting(wanted, source->Width(), source->Height());
}

} // namespace zentriscal
