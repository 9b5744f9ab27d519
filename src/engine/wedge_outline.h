#pragma once

#include "graphics/canvas.h"
#include "render_state.h"

namespace zentriscal {

// The wedge outline at the state's pointer: its apex and the ends of its two
// edges, 40 pixels long.
//
//            pointer *----------------* base end   (direction rotation)
//                     .
//                      .  outlineAngle
//                       .
//                        * lead end                 (rotation + outlineAngle)
struct WedgeOutline
{
    float leadX, leadY;
    float baseX, baseY;
};

// Works out the outline at the pointer with the current facet count, and
// stores the wedge angle it uses in outlineAngle. Extended precision (long
// double) throughout; each value is rounded to single precision only where
// it is stored.
WedgeOutline NextOutline(RenderState& state);

// Draws outline into canvas, then erases the one drawn before (unless the
// state says the outline is fresh), both by complementing pixels (PenMode::NotXor):
// a pixel covered twice is left as it was, so the picture ends holding
// exactly the new outline. Nothing of the picture is copied or saved. The
// state then remembers outline as the one drawn.
void PaintOutline(RenderState& state, const WedgeOutline& outline, Canvas& canvas);

// Complements the pixels of the outline last drawn (the state's prevApex,
// prevBase and prevLead ends): on a picture that holds it, this takes the
// outline out; a second call puts it back, pixel for pixel.
void ComplementLastOutline(const RenderState& state, Canvas& canvas);

// Both steps on a picture at hand.
inline void DrawWedge(RenderState& state, Canvas& canvas)
{
    const WedgeOutline outline = NextOutline(state);
    PaintOutline(state, outline, canvas);
}

// One tick of the wedge selector's timer before the drawing: turns the
// wedge by a hundredth of the full turn while the right button is held, and
// back to 0 past 6.2828.
void TurnWedge(RenderState& state);

// A whole tick on a picture at hand: turn, then draw.
inline void RotateWedge(RenderState& state, Canvas& canvas)
{
    TurnWedge(state);
    DrawWedge(state, canvas);
}

} // namespace zentriscal
