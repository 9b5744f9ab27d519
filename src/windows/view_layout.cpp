/*
 * Works out positions and zooms from sizes alone, keeping no state. ArrangeLive picks the
 * direction and zoom; PlacePair takes a direction and the shown sizes, and centres through
 * PlaceInRoom on both axes.
 */
#include "view_layout.h"

#include "zoom.h"

#include <algorithm>

namespace zentriscal {

int PlaceInRoom(int room, int shown)
{
    return shown >= room ? 0 : (room - shown) / 2;
}

LiveArrangement ArrangeLive(int width, int height, int roomWidth, int roomHeight, int gap)
{
    // Three gaps lie along the pair and two across it. An 800 x 400 picture in a 1000 x 800 room
    // with gap 10 gets 485/800 beside but 385/400 above, so it is stacked; a tie stays side by
    // side.
    const double beside = FitZoom(width, height, (roomWidth - 3 * gap) / 2, roomHeight - 2 * gap);
    const double above = FitZoom(width, height, roomWidth - 2 * gap, (roomHeight - 3 * gap) / 2);
    return above > beside ? LiveArrangement { true, above } : LiveArrangement { false, beside };
}

PairPlaces PlacePair(bool stacked, int firstWidth, int firstHeight, int secondWidth,
    int secondHeight, int roomWidth, int roomHeight, int gap)
{
    PairPlaces places;
    if (stacked) {
        const int top = PlaceInRoom(roomHeight, firstHeight + gap + secondHeight);
        places.firstTop = top;
        places.secondTop = top + firstHeight + gap;
        places.firstLeft = PlaceInRoom(roomWidth, firstWidth);
        places.secondLeft = PlaceInRoom(roomWidth, secondWidth);
    } else {
        const int left = PlaceInRoom(roomWidth, firstWidth + gap + secondWidth);
        places.firstLeft = left;
        places.secondLeft = left + firstWidth + gap;
        places.firstTop = PlaceInRoom(roomHeight, firstHeight);
        places.secondTop = PlaceInRoom(roomHeight, secondHeight);
    }
    return places;
}

} // namespace zentriscal
