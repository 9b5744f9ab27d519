#include "document.h"
#include "main_window.h"
#include "render_command.h"

#include "engine/pixel_index.h"
#include "engine/wedge_outline.h"
#include "main_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zentriscal {

namespace {

// The shared state's code of a held button: 0 the left, 1 the right, 2 the
// middle one (only the right turns the wedge).
float HeldButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return kTurningButton;
    case Qt::MiddleButton:
        return 2;
    default:
        return 0;
    }
}

} // namespace

void MainWindow::onSourceMouseDown(Qt::MouseButton button, int x, int y)
{
    Doc().state.centerX = static_cast<float>(x);
    Doc().state.centerY = static_cast<float>(y);
    StopRender(*this);
    Doc().state.heldButton = HeldButtonCode(button);
    Doc().view.hovering = true;
}

void MainWindow::onSourceMouseMove(int x, int y)
{
    Doc().state.pointerX = static_cast<float>(x);
    Doc().state.pointerY = static_cast<float>(y);
    Doc().view.hovering = true;
    DrawWedgeOnSource();
}

void MainWindow::onSourceMouseUp(Qt::MouseButton, int, int)
{
    Doc().state.heldButton = 0;
}

void MainWindow::onWedgeTimerTick()
{
    TurnWedge(Doc().state);
    DrawWedgeOnSource();
}

namespace {

// The pixels that drawing outline at the pointer and erasing the
// remembered one may change.
PixelRect OutlineArea(const RenderState& state, const WedgeOutline& outline)
{
    const float xs[] = { state.pointerX, outline.leadX, outline.baseX, state.prevApexX,
        state.prevLeadX, state.prevBaseX };
    const float ys[] = { state.pointerY, outline.leadY, outline.baseY, state.prevApexY,
        state.prevLeadY, state.prevBaseY };
    const auto [left, right] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [top, bottom] = std::minmax_element(std::begin(ys), std::end(ys));
    // Truncation moves a pixel at most one towards zero.
    return Rect(TruncToPixel(*left) - 1, TruncToPixel(*top) - 1, TruncToPixel(*right) + 2,
        TruncToPixel(*bottom) + 2);
}

} // namespace

// The outline's angle is worked out before the source picture's canvas is
// asked for: a picture that cannot be drawn on fails after that. The
// control shows the outline's lines over a shrunk picture.
void MainWindow::DrawWedgeOnSource()
{
    const WedgeOutline outline = NextOutline(Doc().state);
    PaintOutline(
        Doc().state, outline, sourceImage->PictureCanvas(OutlineArea(Doc().state, outline)));
    Doc().state.outlineDrawnIn = { &sourceImage->Picture(), sourceImage->Picture().Generation() };
    // The view marks the outline over the picture as well, visible at every
    // zoom (main_view.cpp adds the fixed apex).
    WedgeMark mark = sourceImage->Mark();
    mark.outlineShown = true;
    mark.tipX = TruncToPixel(Doc().state.pointerX);
    mark.tipY = TruncToPixel(Doc().state.pointerY);
    mark.baseAngle
        = std::atan2(outline.baseY - Doc().state.pointerY, outline.baseX - Doc().state.pointerX);
    mark.leadAngle
        = std::atan2(outline.leadY - Doc().state.pointerY, outline.leadX - Doc().state.pointerX);
    mark.length
        = std::hypot(outline.baseY - Doc().state.pointerY, outline.baseX - Doc().state.pointerX);
    sourceImage->SetWedgeMark(mark);
}

} // namespace zentriscal
