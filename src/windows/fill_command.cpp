#include "engine/seamless_fill.h"
#include "main_view.h"
#include "main_window.h"
#include "render_command.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace zentriscal {

namespace {

// Rows painted between two pumps: enough for the threads to share, few
// enough that the window answers Stop at once.
constexpr int kRowsPerPump = 16;

// The source picture's bitmap (a blank white one of the control's size
// before any load).
const Image& SourceBitmap(MainWindow& form)
{
    form.sourceImage->PictureCanvas(PixelRect {});
    return *form.sourceImage->Picture().Bitmap();
}

// The kaleidoscope picture's bitmap, at the source's size: a picture of
// another size is replaced by a new one, which the control takes the size of.
Image& TargetBitmap(MainWindow& form, int width, int height)
{
    form.kaleidoscopeImage->PictureCanvas(PixelRect {});
    Image* target = form.kaleidoscopeImage->Picture().Bitmap();
    if (target->Width() != width || target->Height() != height) {
        form.kaleidoscopeImage->Picture().SetGraphic(std::make_unique<Image>(width, height));
        target = form.kaleidoscopeImage->Picture().Bitmap();
    }
    return *target;
}

// Paints the fill band by band from the top, pumping messages between
// bands; a stop ends it after the band under way. The pictures are looked
// up again after every pump: a command run inside it may have replaced them.
void PaintFill(MainWindow& form, const RenderState& wedge)
{
    const int threads = RenderThreads();
    for (int row = 0;;) {
        const Image& source = SourceBitmap(form);
        Image& target = TargetBitmap(form, source.Width(), source.Height());
        const int height = target.Height();
        const int end = std::min(row + kRowsPerPump, height);
        RenderSeamlessFillRows(wedge, source, target, row, end, threads);
        form.kaleidoscopeImage->InvalidatePicture(Rect(0, row, target.Width(), end));
        row = end;
        view.progress = height > 0 ? 100 * row / height : 100;
        if (row >= height)
            return;
        Application->ProcessMessages();
        if (shared.stopFlag != 0)
            return;
    }
}

} // namespace

int RenderThreads()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 256);
}

// Paints the seamless fill of the source with the wedge's apex, rotation and
// facet count into the kaleidoscope picture, as a render command, and has
// the live preview show the fill from now on.
void MainWindow::onSeamlessFillClicked(TObject*)
{
    view.fillChosen = true;
    RunRenderCommand(*this, "Seamless Fill", "Seamless fill done: F3 shows it", [this] {
        RenderState wedge;
        wedge.facetCount = shared.facetCount;
        wedge.centerX = shared.centerX;
        wedge.centerY = shared.centerY;
        wedge.rotation = shared.rotation;
        PaintFill(*this, wedge);
    });
}

} // namespace zentriscal
