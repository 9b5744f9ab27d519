#include "document.h"
#include "engine/smooth_render.h"
#include "main_view.h"
#include "main_window.h"
#include "render_command.h"

namespace zentriscal {

// Renders the kaleidoscope of the wedge into the kaleidoscope picture, at
// that picture's size, as a render command: the picture turns black at once
// and fills as the workers finish it, from its centre outwards (with Smooth
// Edges, from the top down).
void MainWindow::onKaleidoscopeClicked()
{
    Doc().view.chosenRender = RenderKind::Kaleidoscope;
    StartRenderCommand(*this, "Kaleidoscope", "Kaleidoscope done: F3 shows it",
        [this](std::shared_ptr<const Image> source) {
            Canvas& target = kaleidoscopeImage->PictureCanvas(PixelRect {});
            target.Brush.Color = kBlack;
            target.FillRect(Rect(0, 0, target.Width(), target.Height()));
            kaleidoscopeImage->InvalidatePicture(Rect(0, 0, target.Width(), target.Height()));
            if (!Doc().view.smooth)
                return StartKaleidoscopeJob(Doc().state, std::move(source), target.Width(),
                    target.Height(), RenderThreads());
            const RenderState wedge = WedgeOf(Doc().state);
            return StartRowsJob(std::move(source), target.Width(), target.Height(), RenderThreads(),
                [wedge](const Image& from, Image& to, int first, int end, int threads) {
                    RenderSmoothKaleidoscopeRows(wedge, from, to, first, end, threads);
                });
        });
}

} // namespace zentriscal
