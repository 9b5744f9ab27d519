// Where the main view puts its pictures: in the middle of the room when
// smaller; Live's pair beside or above each other, whichever shows them
// larger, centred as a pair.

#include "windows/view_layout.h"

#include <gtest/gtest.h>

using namespace zentriscal;

namespace {

TEST(ViewLayout, APictureSmallerThanTheRoomStandsInItsMiddle)
{
    struct Case
    {
        int room, shown, start;
    };
    const Case cases[] = {
        { 1000, 400, 300 },
        { 1001, 400, 300 }, // an odd pixel left over goes after the picture
        { 1000, 999, 0 },
        { 1000, 1000, 0 }, // as long as the room: scrolled, not moved
        { 1000, 3000, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceInRoom(c.room, c.shown), c.start) << c.room << " " << c.shown;
}

TEST(ViewLayout, LiveTakesWhicheverArrangementShowsThePicturesLarger)
{
    // A landscape photo in a wide window: side by side.
    const LiveArrangement wide = ArrangeLive(4000, 3000, 1600, 950, 8);
    EXPECT_FALSE(wide.stacked);
    EXPECT_DOUBLE_EQ(wide.zoom, (1600 - 24) / 2 / 4000.0);
    // A panorama in the same window: one above the other.
    const LiveArrangement panorama = ArrangeLive(6000, 1000, 1600, 950, 8);
    EXPECT_TRUE(panorama.stacked);
    EXPECT_DOUBLE_EQ(panorama.zoom, (1600 - 16) / 6000.0);
    // Small pictures are never enlarged.
    EXPECT_EQ(ArrangeLive(200, 150, 1600, 950, 8).zoom, 1);
}

TEST(ViewLayout, LivesPairIsCentredAsAWhole)
{
    const PairPlaces beside = PlacePair(false, 700, 500, 700, 500, 1600, 900, 8);
    EXPECT_EQ(beside.firstLeft, (1600 - 1408) / 2);
    EXPECT_EQ(beside.secondLeft, beside.firstLeft + 708);
    EXPECT_EQ(beside.firstTop, 200);
    EXPECT_EQ(beside.secondTop, 200);
    const PairPlaces above = PlacePair(true, 1500, 300, 1500, 300, 1600, 900, 8);
    EXPECT_EQ(above.firstTop, (900 - 608) / 2);
    EXPECT_EQ(above.secondTop, above.firstTop + 308);
    EXPECT_EQ(above.firstLeft, 50);
    EXPECT_EQ(above.secondLeft, 50);
    // A zoomed source wider than the room: the pair starts at the room's start.
    const PairPlaces zoomed = PlacePair(false, 2000, 1500, 700, 500, 1600, 900, 8);
    EXPECT_EQ(zoomed.firstLeft, 0);
    EXPECT_EQ(zoomed.secondLeft, 2008);
    EXPECT_EQ(zoomed.firstTop, 0);
    EXPECT_EQ(zoomed.secondTop, 200);
}

} // namespace
