#pragma once

#include "engine/preview_render.h"
#include "engine/render_state.h"
#include "graphics/image.h"
#include "main_view.h"

#include <cstdint>
#include <memory>

namespace zentriscal {

// What one live preview shows: the wedge, the render and its options, at
// the preview's size.
struct PreviewPicture
{
    Wedge wedge;
    RenderKind kind = RenderKind::Kaleidoscope;
    bool smooth = false;
    int cell = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PreviewPicture&) const = default;
};

// The live preview's own memory: the source picture fitted to the
// preview's size without the wedge outline, the render state the preview
// renders in (a worker's while it paints), what the preview shows, and
// whether a worker is painting the next one.
struct LivePreview
{
    // Never drawn into once made: a worker may be reading it.
    std::shared_ptr<Image> fitted;
    const Image* fittedFrom = nullptr;
    std::uint64_t fittedVersion = ~std::uint64_t(0);
    int fromWidth = 0;
    int fromHeight = 0;
    std::shared_ptr<RenderState> state = std::make_shared<RenderState>();
    PreviewPicture shown;
    bool current = false;
    bool painting = false;
};

// Whether a worker is painting the live preview.
bool LivePreviewPainting();

} // namespace zentriscal
