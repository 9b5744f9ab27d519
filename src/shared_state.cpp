/*
 * Defines the shared variables with their starting values, and ResetSharedState assigns those
 * values again. The two lists must agree: a new variable or a changed starting value has to be
 * entered in both.
 */
#include "shared_state.h"

#include <cstring>

namespace zentriscal {

// Starts at 1, as no render is under way yet.
std::int32_t stopFlag = 1;
std::int32_t outlineFresh = 0;
// Ten characters and the terminating NUL.
const char helpFileSuffix[11] = "/zentr.HLP";
TForm1* Form1 = nullptr;
char startDir[260] = {};
std::int32_t facetCount = 0;
float prevLeadX = 0;
float prevBaseX = 0;
float prevBaseY = 0;
float prevLeadY = 0;
float prevApexX = 0;
float prevApexY = 0;
float heldButton = 0;
float centerX = 0;
float centerY = 0;
float rotation = 0;
float outlineAngle = 0;
float pointerX = 0;
float pointerY = 0;
float sweepR = 0;
float sweepT = 0;
float wedgeSlope = 0;
float mirrorX = 0;
float mirrorY = 0;
float facetStep = 0;
float stepCos = 0;
float stepSin = 0;

void ResetSharedState()
{
    stopFlag = 1;
    outlineFresh = 0;
    // Only drops the pointer; the form itself is not destroyed.
    Form1 = nullptr;
    // Clears the whole array, so nothing of a longer earlier path remains behind the terminator.
    std::memset(startDir, 0, sizeof startDir);
    facetCount = 0;
    prevLeadX = prevBaseX = prevBaseY = prevLeadY = prevApexX = prevApexY = 0;
    heldButton = centerX = centerY = rotation = outlineAngle = pointerX = pointerY = 0;
    sweepR = sweepT = wedgeSlope = mirrorX = mirrorY = facetStep = stepCos = stepSin = 0;
}

} // namespace zentriscal
