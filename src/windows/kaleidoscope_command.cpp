#include "main_view.h"
#include "main_window.h"
#include "render_command.h"

namespace zentriscal {

// Renders the kaleidoscope of the wedge into the kaleidoscope picture, at
// that picture's size, as a render command: the picture turns black at once
// and fills from its centre outwards as the workers finish it.
void MainWindow::onKaleidoscopeClicked(TObject*)
{
    view.fillChosen = false;
    StartRenderCommand(*this, "Kaleidoscope", "Kaleidoscope done: F3 shows it",
        [this](std::shared_ptr<const Image> source) {
            Canvas& target = kaleidoscopeImage->PictureCanvas(PixelRect {});
            target.Brush.Color = kBlack;
            target.FillRect(Rect(0, 0, target.Width(), target.Height()));
            kaleidoscopeImage->InvalidatePicture(Rect(0, 0, target.Width(), target.Height()));
            return StartKaleidoscopeJob(
                shared, std::move(source), target.Width(), target.Height(), RenderThreads());
        });
}

} // namespace zentriscal
