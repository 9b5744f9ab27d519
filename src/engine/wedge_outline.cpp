/*
 * Turns the wedge selector's outline and draws it over a picture without saving what lies beneath.
 * Each tick may advance the rotation, works out the two edge ends from the pointer, strokes the
 * new outline and strokes the previous one again to remove it. The render state carries the
 * previous ends from call to call, so the picture and the state must stay in step: an outline
 * drawn or wiped by other means would leave stray lines.
 */
#include "wedge_outline.h"

#include "pixel_index.h"

#include <cmath>

namespace zentriscal {

namespace {

constexpr float kEdgeLength = 40.0f;
constexpr double kRotationStep = 0.06283184; // one hundredth of the full turn

int PixelOf(float coordinate)
{
    return TruncToPixel(coordinate);
}

} // namespace

void TurnWedge(RenderState& state)
{
    // Without the turning button the rotation stays put, but the wrap below is still checked. Past
    // the limit it restarts at exactly 0 and the excess is dropped.
    if (state.heldButton == kTurningButton)
        state.rotation = static_cast<float>(
            static_cast<long double>(state.rotation) + static_cast<long double>(kRotationStep));
    if (static_cast<long double>(state.rotation) > static_cast<long double>(kRotationWrap))
        state.rotation = 0;
}

// Strokes the outline last drawn with the canvas's pen as it is set.
void StrokeLastOutline(const RenderState& state, Canvas& canvas)
{
    canvas.MoveTo(PixelOf(state.prevApexX), PixelOf(state.prevApexY));
    canvas.LineTo(PixelOf(state.prevBaseX), PixelOf(state.prevBaseY));
    canvas.MoveTo(PixelOf(state.prevApexX), PixelOf(state.prevApexY));
    canvas.LineTo(PixelOf(state.prevLeadX), PixelOf(state.prevLeadY));
}

void ComplementLastOutline(const RenderState& state, Canvas& canvas)
{
    // The pen's mode is put back as it was found, unlike PaintOutline, which leaves it at Copy.
    const PenMode mode = canvas.Pen.Mode;
    canvas.Pen.Mode = PenMode::NotXor;
    StrokeLastOutline(state, canvas);
    canvas.Pen.Mode = mode;
}

WedgeOutline NextOutline(RenderState& state)
{
    // facetCount must not be 0. The angle is rounded to float here, and the lead edge is worked
    // out from that stored value.
    state.outlineAngle = static_cast<float>(static_cast<long double>(kFullTurn) / state.facetCount);

    const long double leadAngle
        = static_cast<long double>(state.rotation) + static_cast<long double>(state.outlineAngle);
    const long double baseAngle = state.rotation;
    // One coordinate of an edge's far end: the edge's cosine or sine times
    // its length, from the pointer's coordinate, in extended precision.
    const auto farEnd = [](double cosOrSin, float pointer) {
        return static_cast<float>(cosOrSin * static_cast<long double>(kEdgeLength) + pointer);
    };
    // With rotation 0 and the pointer at (100, 50) the base end is (140, 50).
    WedgeOutline outline;
    outline.leadX = farEnd(std::cos(static_cast<double>(leadAngle)), state.pointerX);
    outline.leadY = farEnd(std::sin(static_cast<double>(leadAngle)), state.pointerY);
    outline.baseX = farEnd(std::cos(static_cast<double>(baseAngle)), state.pointerX);
    outline.baseY = farEnd(std::sin(static_cast<double>(baseAngle)), state.pointerY);
    return outline;
}

void PaintOutline(RenderState& state, const WedgeOutline& outline, Canvas& canvas)
{
    canvas.Pen.Mode = PenMode::NotXor;

    canvas.MoveTo(PixelOf(state.pointerX), PixelOf(state.pointerY));
    canvas.LineTo(PixelOf(outline.leadX), PixelOf(outline.leadY));
    canvas.MoveTo(PixelOf(state.pointerX), PixelOf(state.pointerY));
    canvas.LineTo(PixelOf(outline.baseX), PixelOf(outline.baseY));

    // A fresh outline has no predecessor in the picture, so stroking the old ends would add lines
    // instead of removing them. The flag is cleared so that the next call does erase.
    if (state.outlineFresh != 0)
        state.outlineFresh = 0;
    else
        StrokeLastOutline(state, canvas);

    // Stored only after the old ends have been used. They are kept unrounded and cut to pixels the
    // same way when stroked again, so the same pixels are hit.
    state.prevLeadX = outline.leadX;
    state.prevLeadY = outline.leadY;
    state.prevBaseX = outline.baseX;
    state.prevBaseY = outline.baseY;
    state.prevApexX = state.pointerX;
    state.prevApexY = state.pointerY;
    canvas.Pen.Mode = PenMode::Copy;
}

} // namespace zentriscal
