/*
 * Checks DisplayedMessage against a table of messages and expected texts: a full stop is added
 * after a final letter or digit, while text ending in a parenthesis, space, full stop or dash, and
 * empty text, comes back unchanged.
 */
#include "platform/application.h"

#include <gtest/gtest.h>

using namespace zentriscal;

TEST(StandardDisplay, AddsAFullStopOnlyAfterACharacterAboveIt)
{
    struct Case
    {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        { "Cannot open file a.bmp", "Cannot open file a.bmp." },
        { "Bitmap image is not valid", "Bitmap image is not valid." },
        { "Unknown picture file extension (.)", "Unknown picture file extension (.)" },
        { "Cannot create file ", "Cannot create file " },
        { "Done.", "Done." },
        { "Ends in a digit 7", "Ends in a digit 7." },
        { "Ends in a dash -", "Ends in a dash -" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayedMessage(c.message), c.shown) << c.message;
}
