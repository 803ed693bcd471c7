#pragma once
// Inside the layer only: a rectangle's outline as the pixels the path stroker gives it, found as bands of
// pixels instead.

#include "platform/Types.h"

#include <array>
#include <optional>

// The outline of the integer rectangle (X, Y, Width, Height) stroked along the pixel centres with a pen
// of PenWidth and mitred corners is the pixels of Outer less those of Inner (edges form; Inner is empty
// when the outline has no inside). There is none where that is not exactly what the stroker draws: for
// a pen of one pixel or less (a hairline), a pen whose outline edges would run through or next to pixel
// centres, or an empty rectangle.
struct TOutlineRects
{
    TRect Outer;
    TRect Inner;
};
std::optional<TOutlineRects> OutlineRects(int X, int Y, int Width, int Height, float PenWidth);

// The same outline as disjoint bands (edges form, some of them empty), cut to Surface.
std::optional<std::array<TRect, 4>> OutlineBands(int X, int Y, int Width, int Height, float PenWidth,
                                                 const TRect& Surface);
