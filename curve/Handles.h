#pragma once
// The square handle on each point: where it is drawn and where a press grabs it.

#include "platform/Types.h"

// 2g × 2g, its top-left corner g up and left of the point.
constexpr TRect HandleSquare(TPoint Point, int32_t GrabSize)
{
    return {Point.X - GrabSize, Point.Y - GrabSize, Point.X + GrabSize, Point.Y + GrabSize};
}

// One pixel more on each side than the square; the right and bottom edges lie outside.
constexpr TRect HandleHitRect(TPoint Point, int32_t GrabSize)
{
    return {Point.X - GrabSize - 1, Point.Y - GrabSize - 1, Point.X + GrabSize + 1, Point.Y + GrabSize + 1};
}
