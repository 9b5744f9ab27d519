#pragma once

#include <cstdint>

namespace zentriscal {

class TForm1;

// The memory the main window's handlers, the kaleidoscope renderer and the
// wedge selector share: plain values with static storage, read and written in
// place. They start with the values below at every start and are never saved.
//
// Coordinates are pixels of the picture concerned, origin top left, Y down;
// angles are radians from +X towards +Y (clockwise on screen). Every float is
// rounded to single precision when it is stored; the code that computes it
// works in higher precision.

// 1: a running render ends at its next facet step. Only a render's start
// clears it.
extern std::int32_t stopFlag;
// 1: the next drawing of the wedge outline erases no earlier outline.
extern std::int32_t outlineFresh;
// The help file's name with its leading separator, appended to startDir.
extern const char helpFileSuffix[11];
// The main window.
extern TForm1* Form1;
// The working directory when the main window was created; empty when it did
// not fit its 260 characters (259 and the terminating NUL).
extern char startDir[260];
// Number of facets: 6, 8, ... 20 (14 from the main window's creation on).
extern std::int32_t facetCount;

// The outline last drawn: ends of its lead edge (direction rotation +
// outlineAngle) and base edge (direction rotation), and its apex.
extern float prevLeadX;
extern float prevBaseX;
extern float prevBaseY;
extern float prevLeadY;
extern float prevApexX;
extern float prevApexY;
// The mouse button last pressed on the source picture (0 left, 1 right,
// 2 middle); 0 again after a release over it.
extern float heldButton;
// The apex of the rendered wedge: the last press on the source picture.
extern float centerX;
extern float centerY;
// Direction of the wedge's base edge, 0 to 6.2828.
extern float rotation;
// The wedge angle the outline was last drawn with.
extern float outlineAngle;
// The last pointer position over the source picture: the outline's apex.
extern float pointerX;
extern float pointerY;
// The renderer's sweep: distance along the base edge and across the wedge,
// in steps of 0.5; the tangent of the wedge angle; the mirrored sample point
// relative to the kaleidoscope's centre; the facet counter (0, 2, 4, ...);
// cosine and sine of twice the wedge angle.
extern float sweepR;
extern float sweepT;
extern float wedgeSlope;
extern float mirrorX;
extern float mirrorY;
extern float facetStep;
extern float stepCos;
extern float stepSin;

// The program's full turn, a little short of 2 pi.
inline constexpr double kFullTurn = 6.283184;

// Puts every variable back to its value at process start (for tests, which
// run many starts in one process).
void ResetSharedState();

} // namespace zentriscal
