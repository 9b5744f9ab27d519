#include "Unit1.h"

#include "pixel_index.h"

#include <cmath>

namespace zentriscal {

// The wedge selector works in extended precision (long double): each value
// is rounded to single precision only where it is stored in a float.

namespace {

constexpr float kEdgeLength = 40.0f;
constexpr double kRotationStep = 0.06283184; // one hundredth of the full turn
constexpr double kWrapLimit = 6.2828; // a little short of the full turn
constexpr float kTurningButton = 1.0f; // the right button

int PixelOf(float coordinate)
{
    return TruncToPixel(coordinate);
}

} // namespace

void TForm1::Image1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    centerX = static_cast<float>(X);
    centerY = static_cast<float>(Y);
    stopFlag = 1;
    heldButton = static_cast<float>(static_cast<int>(Button));
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int X, int Y)
{
    pointerX = static_cast<float>(X);
    pointerY = static_cast<float>(Y);
    DrawWedge();
}

void TForm1::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    heldButton = 0;
}

void TForm1::Timer1Timer(TObject*)
{
    RotateWedge();
}

void RotateWedge()
{
    if (heldButton == kTurningButton)
        rotation = static_cast<float>(
            static_cast<long double>(rotation) + static_cast<long double>(kRotationStep));
    if (static_cast<long double>(rotation) > static_cast<long double>(kWrapLimit))
        rotation = 0;
    DrawWedge();
}

// Draws the outline at the pointer into the source picture, then erases the
// one drawn before, both by complementing pixels (pmNotXor): a pixel covered
// twice is left as it was, so the picture ends holding exactly the new
// outline. Nothing of the picture is copied or saved.
//
//            pointer *----------------* base end   (direction rotation)
//                     .
//                      .  outlineAngle
//                       .
//                        * lead end                 (rotation + outlineAngle)
void DrawWedge()
{
    outlineAngle = static_cast<float>(static_cast<long double>(kFullTurn) / facetCount);

    const long double leadAngle
        = static_cast<long double>(rotation) + static_cast<long double>(outlineAngle);
    const long double baseAngle = rotation;
    const float leadX = static_cast<float>(
        std::cos(static_cast<double>(leadAngle)) * static_cast<long double>(kEdgeLength)
        + pointerX);
    const float leadY = static_cast<float>(
        std::sin(static_cast<double>(leadAngle)) * static_cast<long double>(kEdgeLength)
        + pointerY);
    const float baseX = static_cast<float>(
        std::cos(static_cast<double>(baseAngle)) * static_cast<long double>(kEdgeLength)
        + pointerX);
    const float baseY = static_cast<float>(
        std::sin(static_cast<double>(baseAngle)) * static_cast<long double>(kEdgeLength)
        + pointerY);

    TCanvas& canvas = Form1->Image1->Canvas();
    canvas.Pen.Mode = pmNotXor;

    canvas.MoveTo(PixelOf(pointerX), PixelOf(pointerY));
    canvas.LineTo(PixelOf(leadX), PixelOf(leadY));
    canvas.MoveTo(PixelOf(pointerX), PixelOf(pointerY));
    canvas.LineTo(PixelOf(baseX), PixelOf(baseY));

    if (outlineFresh != 0) {
        outlineFresh = 0;
    } else {
        canvas.MoveTo(PixelOf(prevApexX), PixelOf(prevApexY));
        canvas.LineTo(PixelOf(prevBaseX), PixelOf(prevBaseY));
        canvas.MoveTo(PixelOf(prevApexX), PixelOf(prevApexY));
        canvas.LineTo(PixelOf(prevLeadX), PixelOf(prevLeadY));
    }

    prevLeadX = leadX;
    prevLeadY = leadY;
    prevBaseX = baseX;
    prevBaseY = baseY;
    prevApexX = pointerX;
    prevApexY = pointerY;
    canvas.Pen.Mode = pmCopy;
}

} // namespace zentriscal
