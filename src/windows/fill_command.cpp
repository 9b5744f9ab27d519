#include "document.h"
#include "engine/seamless_fill.h"
#include "engine/smooth_render.h"
#include "main_view.h"
#include "main_window.h"
#include "render_command.h"

namespace zentriscal {

// Paints the seamless fill of the source with the wedge's apex, rotation and
// facet count into the kaleidoscope picture (smooth with Smooth Edges), as a
// render command, from the top down; the live preview shows the fill from
// now on.
void MainWindow::onSeamlessFillClicked()
{
    Doc().view.chosenRender = RenderKind::Fill;
    StartRenderCommand(*this, "Seamless Fill", "Seamless fill done: F3 shows it",
        [this](std::shared_ptr<const Image> source) {
            const int width = source->Width();
            const int height = source->Height();
            KaleidoscopeAtSourceSize(*this, width, height);
            const RenderState wedge = WedgeOf(Doc().state);
            const auto paintRows
                = Doc().view.smooth ? &RenderSmoothFillRows : &RenderSeamlessFillRows;
            return StartRowsJob(std::move(source), width, height, RenderThreads(),
                [wedge, paintRows](const Image& from, Image& to, int first, int end, int threads) {
                    paintRows(wedge, from, to, first, end, threads);
                });
        });
}

} // namespace zentriscal
