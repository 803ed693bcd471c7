#include "platform/drawing/RectangleOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The stroker works in 1/64 pixel; an edge closer than that to a pixel centre could fall either side.
constexpr double EdgeClearance = 1.0 / 32;

// The whole pixels of half the pen's width, where the fraction left keeps every edge clear of pixel
// centres; none where it does not.
std::optional<int64_t> WholePixelsOfHalfPen(float PenWidth)
{
    const double Half = double(PenWidth) / 2;
    if (!std::isfinite(Half) || !(PenWidth > 1))
        return std::nullopt;
    const double Fraction = Half - std::floor(Half);
    if (Fraction < EdgeClearance || Fraction > 1 - EdgeClearance)
        return std::nullopt;
    return int64_t(std::floor(Half));
}

TRect Cut(const TRect& Rect, const TRect& Surface)
{
    const TRect Result{std::max(Rect.Left, Surface.Left), std::max(Rect.Top, Surface.Top),
                       std::min(Rect.Right, Surface.Right), std::min(Rect.Bottom, Surface.Bottom)};
    if (Result.Width() <= 0 || Result.Height() <= 0)
        return {};
    return Result;
}

} // namespace

// A pen of width 2a along the line through the pixel centres x + 0.5 covers the centres strictly between
// x + 0.5 − a and x + 0.5 + a; the mitred corners of a right angle are square, so the outline is the
// rectangle grown by a less the rectangle shrunk by a. With h the whole part of a, that is the pixels
// from x − h to x + w + h, less those from x + h + 1 to x + w − h − 1.
std::optional<TOutlineRects> OutlineRects(int X, int Y, int Width, int Height, float PenWidth)
{
    const std::optional<int64_t> HalfPen = WholePixelsOfHalfPen(PenWidth);
    if (!HalfPen || Width == 0 || Height == 0)
        return std::nullopt;
    // A rectangle given with a negative size is the same rectangle taken from its other corner.
    const int64_t Left = std::min<int64_t>(X, int64_t(X) + Width),
                  Right = std::max<int64_t>(X, int64_t(X) + Width);
    const int64_t Top = std::min<int64_t>(Y, int64_t(Y) + Height),
                  Bottom = std::max<int64_t>(Y, int64_t(Y) + Height);
    const int64_t Half = *HalfPen;
    TOutlineRects Rects{{Saturated(Left - Half), Saturated(Top - Half), Saturated(Right + Half + 1),
                         Saturated(Bottom + Half + 1)},
                        {Saturated(Left + Half + 1), Saturated(Top + Half + 1), Saturated(Right - Half),
                         Saturated(Bottom - Half)}};
    if (Rects.Inner.Width() <= 0 || Rects.Inner.Height() <= 0)
        Rects.Inner = {};
    return Rects;
}

std::optional<std::array<TRect, 4>> OutlineBands(int X, int Y, int Width, int Height, float PenWidth,
                                                 const TRect& Surface)
{
    const std::optional<TOutlineRects> Rects = OutlineRects(X, Y, Width, Height, PenWidth);
    if (!Rects)
        return std::nullopt;
    const TRect& Outer = Rects->Outer;
    const TRect& Inner = Rects->Inner;
    if (Inner.Width() <= 0)
        return std::array<TRect, 4>{Cut(Outer, Surface)};
    return std::array<TRect, 4>{Cut({Outer.Left, Outer.Top, Outer.Right, Inner.Top}, Surface),
                                Cut({Outer.Left, Inner.Bottom, Outer.Right, Outer.Bottom}, Surface),
                                Cut({Outer.Left, Inner.Top, Inner.Left, Inner.Bottom}, Surface),
                                Cut({Inner.Right, Inner.Top, Outer.Right, Inner.Bottom}, Surface)};
}
