#pragma once

#include "render_options.h"

namespace zentriscal::tools {

// The wedge of one frame: the apex and the rotation, as the program stores
// them (floats).
struct FrameWedge
{
    float apexX;
    float apexY;
    float rotation;
};

// The wedge of frame k (from 0) of the options' animation; frame 0 (and a
// single picture) has the options' own wedge. With R = --rotation,
// T = --turns and N = --frames, each value worked out in double precision
// from left to right and rounded once to a float:
//   rotation = R + 2 * pi * T * k / N
//   apex     = A + (B - A) * k / (N - 1)   (A = --apex, B = --apex-to)
// so the last frame's apex is B exactly, and the apex stays at A without
// --apex-to or with one frame.
FrameWedge WedgeOfFrame(const RenderOptions& options, int k);

} // namespace zentriscal::tools
