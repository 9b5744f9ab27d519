#include "main_view.h"

#include "engine/preview_render.h"
#include "engine/seamless_fill.h"
#include "engine/smooth_render.h"
#include "engine/smooth_tile.h"
#include "engine/tile_fold.h"
#include "engine/wedge_outline.h"
#include "graphics/downscale.h"
#include "main_window.h"
#include "render_command.h"
#include "zoom.h"

namespace zentriscal {

namespace {

// The live preview's own memory: the source picture fitted to the
// preview's size without the wedge outline, its render state, and what it
// last rendered, so that it renders only when something changed.
struct LivePreview
{
    Image fitted;
    const Image* fittedFrom = nullptr;
    std::uint64_t fittedVersion = ~std::uint64_t(0);
    int fromWidth = 0;
    int fromHeight = 0;
    RenderState state;
    Wedge rendered;
    RenderKind renderedKind = RenderKind::Kaleidoscope;
    bool renderedSmooth = false;
    int renderedCell = 0;
    bool current = false;
};

LivePreview preview;

// Fits the source picture into the preview's size, with the remembered
// outline taken out of it for the time of the copy when the picture holds it.
void FitSource(MainWindow& form, Image& source, int width, int height)
{
    const HeldPicture& picture = form.sourceImage->Picture();
    const bool outlined = shared.outlineDrawnIn.picture == &picture
        && shared.outlineDrawnIn.generation == picture.Generation();
    if (outlined)
        ComplementLastOutline(shared, source.canvas);
    preview.fitted.SetSize(width, height);
    ShrinkByAveraging(source, preview.fitted, Rect(0, 0, width, height));
    if (outlined)
        ComplementLastOutline(shared, source.canvas);
    preview.fittedFrom = &source;
    preview.fittedVersion = picture.Generation();
    preview.fromWidth = source.Width();
    preview.fromHeight = source.Height();
    preview.current = false;
}

} // namespace

void ResetLivePreview()
{
    preview.fitted.SetSize(0, 0);
    preview.fittedFrom = nullptr;
    preview.fittedVersion = ~std::uint64_t(0);
    preview.current = false;
}

void UpdateLivePreview(MainWindow& form)
{
    if (!form.previewImage->Visible())
        return;
    Image* source = form.sourceImage->Picture().Bitmap();
    if (!source || source->Width() == 0 || source->Height() == 0)
        return;
    const double zoom = PreviewZoom(form);
    const int width = ShownLength(source->Width(), zoom);
    const int height = ShownLength(source->Height(), zoom);
    if (preview.fittedFrom != source
        || preview.fittedVersion != form.sourceImage->Picture().Generation()
        || preview.fromWidth != source->Width() || preview.fromHeight != source->Height()
        || preview.fitted.Width() != width || preview.fitted.Height() != height)
        FitSource(form, *source, width, height);

    Image* target = form.previewImage->Picture().Bitmap();
    if (!target || target->Width() != width || target->Height() != height) {
        form.previewImage->Picture().SetBitmap(std::make_unique<Image>(width, height));
        target = form.previewImage->Picture().Bitmap();
        preview.current = false;
    }

    // While the pointer is over the source, the preview shows what a press
    // there would give; elsewhere, the wedge the Kaleidoscope command takes.
    Wedge wedge;
    wedge.apexX = view.hovering ? shared.pointerX : shared.centerX;
    wedge.apexY = view.hovering ? shared.pointerY : shared.centerY;
    wedge.rotation = shared.rotation;
    wedge.facetCount = shared.facetCount;
    // The tile shows only at the counts that tile; at others, the
    // kaleidoscope.
    const RenderKind kind
        = view.chosenRender == RenderKind::Tile && !IsTileFacetCount(wedge.facetCount)
        ? RenderKind::Kaleidoscope
        : view.chosenRender;
    const int cell = TileCellFor(source->Width(), source->Height());
    if (preview.current && wedge == preview.rendered && kind == preview.renderedKind
        && view.smooth == preview.renderedSmooth
        && (kind != RenderKind::Tile || cell == preview.renderedCell))
        return;
    const double scaleX = static_cast<double>(width) / source->Width();
    const double scaleY = static_cast<double>(height) / source->Height();
    // The fill and the tile of the fitted source, with the apex scaled as
    // the kaleidoscope's is (and the tile's cell with the picture's width).
    RenderState scaled;
    scaled.facetCount = wedge.facetCount;
    scaled.rotation = wedge.rotation;
    scaled.centerX = static_cast<float>(static_cast<double>(wedge.apexX) * scaleX);
    scaled.centerY = static_cast<float>(static_cast<double>(wedge.apexY) * scaleY);
    const double scaledCell = cell * scaleX;
    switch (kind) {
    case RenderKind::Fill:
        if (view.smooth)
            RenderSmoothFill(scaled, preview.fitted, *target, RenderThreads());
        else
            RenderSeamlessFill(scaled, preview.fitted, *target, RenderThreads());
        break;
    case RenderKind::Tile:
        if (view.smooth)
            RenderSmoothTile(scaled, scaledCell, CentredTileLayout(width, height), preview.fitted,
                *target, RenderThreads());
        else
            RenderTile(scaled, scaledCell, CentredTileLayout(width, height), preview.fitted,
                *target, RenderThreads());
        break;
    case RenderKind::Kaleidoscope:
        if (view.smooth)
            RenderScaledSmoothKaleidoscope(
                wedge, scaleX, scaleY, preview.fitted, *target, RenderThreads());
        else
            RenderScaledKaleidoscope(preview.state, wedge, scaleX, scaleY, preview.fitted, *target);
        break;
    }
    form.previewImage->InvalidatePicture(Rect(0, 0, width, height));
    preview.rendered = wedge;
    preview.renderedKind = kind;
    preview.renderedSmooth = view.smooth;
    preview.renderedCell = cell;
    preview.current = true;
}

} // namespace zentriscal
