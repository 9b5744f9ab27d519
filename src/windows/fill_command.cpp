#include "main_view.h"
#include "main_window.h"
#include "render_command.h"

namespace zentriscal {

// Paints the seamless fill of the source with the wedge's apex, rotation and
// facet count into the kaleidoscope picture, as a render command, from the
// top down; the live preview shows the fill from now on. A kaleidoscope
// picture of another size than the source is replaced by a blank one first.
void MainWindow::onSeamlessFillClicked(TObject*)
{
    view.fillChosen = true;
    StartRenderCommand(*this, "Seamless Fill", "Seamless fill done: F3 shows it",
        [this](std::shared_ptr<const Image> source) {
            kaleidoscopeImage->PictureCanvas(PixelRect {});
            const Image* target = kaleidoscopeImage->Picture().Bitmap();
            if (target->Width() != source->Width() || target->Height() != source->Height())
                kaleidoscopeImage->Picture().SetGraphic(
                    std::make_unique<Image>(source->Width(), source->Height()));
            RenderState wedge;
            wedge.facetCount = shared.facetCount;
            wedge.centerX = shared.centerX;
            wedge.centerY = shared.centerY;
            wedge.rotation = shared.rotation;
            return StartFillJob(wedge, std::move(source), RenderThreads());
        });
}

} // namespace zentriscal
