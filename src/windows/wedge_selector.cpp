#include "Unit1.h"

#include "wedge_outline.h"

namespace zentriscal {

void TForm1::Image1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    shared.centerX = static_cast<float>(X);
    shared.centerY = static_cast<float>(Y);
    shared.stopFlag = 1;
    shared.heldButton = static_cast<float>(static_cast<int>(Button));
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int X, int Y)
{
    shared.pointerX = static_cast<float>(X);
    shared.pointerY = static_cast<float>(Y);
    DrawWedgeOnSource();
}

void TForm1::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    shared.heldButton = 0;
}

void TForm1::Timer1Timer(TObject*)
{
    TurnWedge(shared);
    DrawWedgeOnSource();
}

// The outline's angle is worked out before the source picture's canvas is
// asked for: a picture that cannot be drawn on fails after that.
void TForm1::DrawWedgeOnSource()
{
    const WedgeOutline outline = NextOutline(shared);
    PaintOutline(shared, outline, Image1->Canvas());
    shared.outlineDrawnIn = { &Image1->Picture(), Image1->Picture().Generation() };
}

} // namespace zentriscal
