/*
 * Paints a kaleidoscope by sampling one wedge of the source canvas and repeating each sample
 * around the middle of the target. RunKaleidoscopeSweep works out the wedge's slope and the turn
 * between facets, blackens the target and moves r outwards; SweepRow moves t across the wedge at
 * each r. These values and the sweep's position live in variables outside the functions, so the
 * slope and turn must be set before the first row. A stop request ends the sweep in the middle of
 * a row.
 */
#include "kaleidoscope_sweep.h"

#include "pixel_index.h"
#include "shared_state.h"
#include <cmath>

namespace zentriscal {

namespace {

    // What the sweep takes from its host between two pumps: nothing of it can
    // change until the next pump.
    struct SweepView
    {
        TCanvas* source;
        TCanvas* target;
        int sourceHalfWidth;
        double targetHalfWidth;
        double targetHalfHeight;
        double sinRotation;
        double cosRotation;
        double apexX;
        double apexY;
    };

    SweepView Look(SweepHost& host)
    {
        SweepView view;
        view.target = &host.TargetCanvas();
        view.source = &host.SourceCanvas();
        view.sourceHalfWidth = host.SourceWidth() / 2;
        view.targetHalfWidth = host.TargetWidth() / 2;
        view.targetHalfHeight = host.TargetHeight() / 2;
        // Taken once per look, so a rotation changed while messages are handled shows from the
        // next look on.
        view.sinRotation = std::sin(static_cast<double>(rotation));
        view.cosRotation = std::cos(static_cast<double>(rotation));
        view.apexX = centerX;
        view.apexY = centerY;
        return view;
    }

    // One row of the sweep at r = sweepR: its samples by increasing t, each
    // painted facet step by facet step, wedge point before mirror point.
    // Returns false when a facet step sees a stop request.
    bool SweepRow(const SweepView& view)
    {
        const float r = sweepR;
        const double rr = r;
        // The wedge's edge at this r: with a slope of 0.5 and r = 3 it is 1.5, so t takes the
        // values 0, 0.5, 1 and 1.5.
        const double farEdge = rr * static_cast<double>(wedgeSlope); // exact product
        const double cosStep = stepCos;
        const double sinStep = stepSin;
        TCanvas& source = *view.source;
        TCanvas& target = *view.target;

        float t = 0;
        sweepT = t;
        while (farEdge >= static_cast<double>(t)) {
            // Source position, summed from left to right in double precision.
            const double td = t;
            // Turns (r, t) by the rotation and moves it to the apex: with no rotation and the apex
            // at (100, 80), r = 10 and t = 2 read the pixel (110, 82).
            const int y = TruncToPixel(view.sinRotation * rr + view.cosRotation * td + view.apexY);
            const int x = TruncToPixel(view.cosRotation * rr - view.sinRotation * td + view.apexX);
            const TColor sampleColour = source.GetPixel(x, y);

            float wedgeX = r;
            float wedgeY = t;
            float mx = r;
            float my = -t;
            float k = 0;
            // k counts facets and each pass paints two of them: 6 facets take three passes, with k
            // = 0, 2 and 4.
            while (static_cast<double>(facetCount) > static_cast<double>(k)) {
                // Both new coordinates are worked out before either is stored, since each needs
                // the old pair.
                const float turnedX
                    = static_cast<float>(double(wedgeX) * cosStep - double(wedgeY) * sinStep);
                const float turnedY
                    = static_cast<float>(double(wedgeX) * sinStep + double(wedgeY) * cosStep);
                wedgeX = turnedX;
                wedgeY = turnedY;
                // The mirror point has not been turned yet in this pass, so what is stored on a
                // stop belongs to the end of the pass before.
                if (stopFlag == 1) {
                    sweepT = t;
                    mirrorX = mx;
                    mirrorY = my;
                    facetStep = k;
                    return false;
                }
                target.SetPixel(TruncToPixel(view.targetHalfWidth + wedgeX),
                    TruncToPixel(view.targetHalfHeight + wedgeY), sampleColour);
                const float mirroredX = static_cast<float>(double(mx) * cosStep - double(my) * sinStep);
                const float mirroredY = static_cast<float>(double(mx) * sinStep + double(my) * cosStep);
                mx = mirroredX;
                my = mirroredY;
                target.SetPixel(TruncToPixel(view.targetHalfWidth + mx),
                    TruncToPixel(view.targetHalfHeight + my), sampleColour);
                k = static_cast<float>(double(k) + 2.0);
            }
            mirrorX = mx;
            mirrorY = my;
            facetStep = k;
            // Halves are exact in binary, so the steps add up without drift.
            t = static_cast<float>(td + 0.5);
            sweepT = t;
        }
        return true;
    }

} // namespace

void RunKaleidoscopeSweep(SweepHost& host)
{
    const float wedgeAngle = static_cast<float>(kFullTurn / facetCount);
    wedgeSlope = static_cast<float>(std::tan(static_cast<double>(wedgeAngle)));

    TCanvas& target = host.TargetCanvas();
    target.Brush.Color = clBlack;
    target.FillRect(Rect(0, 0, host.TargetWidth(), host.TargetHeight()));

    int rowCounter = 0;
    // One step turns by two wedge angles, because the wedge and its mirror image together fill two
    // facets.
    stepCos = static_cast<float>(std::cos(2 * static_cast<double>(wedgeAngle)));
    stepSin = static_cast<float>(std::sin(2 * static_cast<double>(wedgeAngle)));
    sweepR = 0;

    SweepView view = Look(host);
    while (static_cast<double>(view.sourceHalfWidth) >= static_cast<double>(sweepR)) {
        ++rowCounter;
        // Handling messages can change the canvases, sizes and settings, so the old view must not
        // be used after it.
        if (rowCounter % 15 == 0) {
            host.ProcessMessages();
            rowCounter = 0;
            view = Look(host);
        }
        if (!SweepRow(view))
            return;
        sweepR = static_cast<float>(static_cast<double>(sweepR) + 0.5);
    }
}

} // namespace zentriscal
