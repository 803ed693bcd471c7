#pragma once
// The square handle on each point: where it is drawn and where a press grabs it.

#include "platform/Types.h"

// The square reaching Reach pixels from the point on each side. Near the 32-bit limits its edges stop
// at them.
constexpr TRect SquareAround(TPoint Point, int64_t Reach)
{
    return {Saturated(Point.X - Reach), Saturated(Point.Y - Reach), Saturated(Point.X + Reach),
            Saturated(Point.Y + Reach)};
}

// 2g × 2g, its top-left corner g up and left of the point.
constexpr TRect HandleSquare(TPoint Point, int32_t GrabSize)
{
    return SquareAround(Point, GrabSize);
}

// One pixel more on each side than the square; the right and bottom edges lie outside.
constexpr TRect HandleHitRect(TPoint Point, int32_t GrabSize)
{
    return SquareAround(Point, int64_t{GrabSize} + 1);
}

// Where a handle shows: its square and the outline round it, from g + 1 pixels before the point to g + 1
// after it, both included; 11 × 11 while g is 4.
constexpr TRect HandleOutline(TPoint Point, int32_t GrabSize)
{
    const TRect Reach = SquareAround(Point, int64_t{GrabSize} + 1);
    return {Reach.Left, Reach.Top, Saturated(int64_t{Reach.Right} + 1), Saturated(int64_t{Reach.Bottom} + 1)};
}
