#pragma once

namespace zentriscal {

// Where pictures stand in the main window's view: plain arithmetic on
// screen pixels, so that the main view only asks and places.

// A picture's start along one axis of a view room pixels long: a picture
// shorter than the room stands at its middle (an odd pixel left over goes
// after it); a longer one starts at the view's start and is scrolled.
int PlaceInRoom(int room, int shown);

// Live: the source and its kaleidoscope side by side or one above the
// other, whichever shows them larger, each fitted to its half (never
// enlarged) with gap pixels round and between them.
struct LiveArrangement
{
    bool stacked = false;
    double zoom = 1;
};
LiveArrangement ArrangeLive(int width, int height, int roomWidth, int roomHeight, int gap);

// The places of Live's two pictures (first the source, then the
// kaleidoscope, shown first x first and second x second screen pixels): the
// pair, gap pixels apart, centred in the room as a whole, each picture
// centred across the pair's direction; a pair longer than the room starts at
// its start.
struct PairPlaces
{
    int firstLeft = 0;
    int firstTop = 0;
    int secondLeft = 0;
    int secondTop = 0;
};
PairPlaces PlacePair(bool stacked, int firstWidth, int firstHeight, int secondWidth,
    int secondHeight, int roomWidth, int roomHeight, int gap);

} // namespace zentriscal
