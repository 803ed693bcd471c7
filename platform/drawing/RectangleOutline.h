#pragma once
// Inside the layer only: a rectangle's outline as the pixels the path stroker gives it, found as up to
// four bands of pixels instead.

#include "platform/Types.h"

#include <array>
#include <optional>

// The outline of the integer rectangle (X, Y, Width, Height) stroked along the pixel centres with a pen
// of PenWidth and mitred corners: disjoint bands (edges form, some of them empty), cut to Surface.
// There are none where that is not exactly what the stroker draws: for a pen of one pixel or less (a
// hairline), a pen whose outline edges would run through or next to pixel centres, or an empty rectangle.
std::optional<std::array<TRect, 4>> OutlineBands(int X, int Y, int Width, int Height, float PenWidth,
                                                 const TRect& Surface);
