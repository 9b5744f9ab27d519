#include "document.h"
#include "engine/smooth_tile.h"
#include "engine/tile_fold.h"
#include "main_view.h"
#include "main_window.h"
#include "render_command.h"

namespace zentriscal {

int TileCellFor(int sourceWidth, int sourceHeight)
{
    return Doc().view.tileCell > 0 ? Doc().view.tileCell
                                   : DefaultTileCell(sourceWidth, sourceHeight);
}

// Paints the tile of the wedge (6, 8 or 12 facets) into the kaleidoscope
// picture at the source's size, the wedge's apex at its centre (smooth with
// Smooth Edges), as a render command, from the top down; the live preview
// shows the tile from now on. Another facet count tiles nothing: the status
// bar says so and nothing changes.
void MainWindow::onSeamlessTileClicked()
{
    if (!IsTileFacetCount(Doc().state.facetCount)) {
        Doc().view.notice = kTileNeedsTilingFacets;
        return;
    }
    Doc().view.chosenRender = RenderKind::Tile;
    StartRenderCommand(*this, "Seamless Tile", "Seamless tile done: F3 shows it",
        [this](std::shared_ptr<const Image> source) {
            const int width = source->Width();
            const int height = source->Height();
            KaleidoscopeAtSourceSize(*this, width, height);
            const RenderState wedge = WedgeOf(Doc().state);
            const double cell = TileCellFor(width, height);
            const TileLayout layout = CentredTileLayout(width, height);
            const auto paintRows = Doc().view.smooth ? &RenderSmoothTileRows : &RenderTileRows;
            return StartRowsJob(std::move(source), width, height, RenderThreads(),
                [wedge, cell, layout, paintRows](
                    const Image& from, Image& to, int first, int end, int threads) {
                    paintRows(wedge, cell, layout, from, to, first, end, threads);
                });
        });
}

} // namespace zentriscal
