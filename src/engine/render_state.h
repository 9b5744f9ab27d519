#pragma once

#include <cstdint>
#include <numbers>

namespace zentriscal {

// The held button whose hold turns the wedge: the right one.
inline constexpr float kTurningButton = 1.0f;

// The memory a render and the wedge outline work in: the facet count, the
// stop request, the wedge's apex and rotation, the pointer, the outline last
// drawn and the sweep's position and step turn. The main window holds one
// (inside its SharedState); the batch tool, a preview or a thread holds its
// own, so two renders never trample each other. Resetting is `state = {}`.
//
// Coordinates are pixels of the picture concerned, origin top left, Y down;
// angles are radians from +X towards +Y (clockwise on screen). Every float is
// rounded to single precision when it is stored; the code that computes it
// works in higher precision.
struct RenderState
{
    // 1: a running render ends at its next facet step. Only a render's start
    // clears it.
    std::int32_t stopFlag = 1;
    // 1: the next drawing of the wedge outline erases no earlier outline.
    std::int32_t outlineFresh = 0;
    // Number of facets: 6, 8, ... 20 (14 from the main window's creation on).
    std::int32_t facetCount = 0;

    // The outline last drawn: ends of its lead edge (direction rotation +
    // outlineAngle) and base edge (direction rotation), and its apex.
    float prevLeadX = 0;
    float prevBaseX = 0;
    float prevBaseY = 0;
    float prevLeadY = 0;
    float prevApexX = 0;
    float prevApexY = 0;
    // The mouse button last pressed on the source picture (0 left, 1 right,
    // 2 middle); 0 again after a release over it.
    float heldButton = 0;
    // The apex of the rendered wedge: the last press on the source picture.
    float centerX = 0;
    float centerY = 0;
    // Direction of the wedge's base edge, 0 to 6.2828.
    float rotation = 0;
    // The wedge angle the outline was last drawn with.
    float outlineAngle = 0;
    // The last pointer position over the source picture: the outline's apex.
    float pointerX = 0;
    float pointerY = 0;
    // The sweep's distance along the base edge, in steps of 0.5; the tangent
    // of the wedge angle; cosine and sine of twice the wedge angle.
    float sweepR = 0;
    float wedgeSlope = 0;
    float stepCos = 0;
    float stepSin = 0;
};

// Moves an apex (centerX, centerY) that lies outside a picture of width x
// height pixels to the picture's centre pixel (width / 2, height / 2): from
// there the wedge covers the picture, where from outside it would paint a
// black kaleidoscope. An apex on a pixel of the picture is kept; so is any
// apex when the picture is empty. Returns whether the apex moved.
inline bool KeepApexInside(RenderState& state, int width, int height)
{
    const bool inside = state.centerX >= 0 && state.centerX < static_cast<float>(width)
        && state.centerY >= 0 && state.centerY < static_cast<float>(height);
    if (inside || width <= 0 || height <= 0)
        return false;
    state.centerX = static_cast<float>(width / 2);
    state.centerY = static_cast<float>(height / 2);
    return true;
}

// The three full turns, each for its own reason:
// The program's full turn, a little short of 2 pi: the wedge angle is
// kFullTurn / facetCount, and every kaleidoscope's pixels depend on it.
inline constexpr double kFullTurn = 6.283184;
// Where the turning wedge's rotation wraps back to 0: short of kFullTurn, so
// that the wedge turned a hundred steps of a hundredth lands on 0 again.
inline constexpr double kRotationWrap = 6.2828;
// A true full turn, for animations: frame k of N turns the wedge by exactly
// k / N of a circle, so that a looped animation closes without a jump.
inline constexpr double kTrueFullTurn = 2 * std::numbers::pi;

} // namespace zentriscal
