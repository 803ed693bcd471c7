#include "platform/drawing/RectangleOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The stroker works in 1/64 pixel; an edge closer than that to a pixel centre could fall either side.
constexpr double EdgeClearance = 1.0 / 32;

struct TSpan
{
    int64_t First = 0; // the first pixel of the band
    int64_t End = 0;   // one past its last
};

// Half the pen's width, as whole pixels and a fraction that keeps every edge clear of pixel centres.
std::optional<int64_t> WholeHalfPen(float PenWidth)
{
    const double Half = double(PenWidth) / 2;
    if (!std::isfinite(Half) || !(PenWidth > 1))
        return std::nullopt;
    const double Fraction = Half - std::floor(Half);
    if (Fraction < EdgeClearance || Fraction > 1 - EdgeClearance)
        return std::nullopt;
    return int64_t(std::floor(Half));
}

int32_t Cut(int64_t Value, int32_t Low, int32_t High)
{
    return int32_t(std::clamp<int64_t>(Value, Low, High));
}

TRect Band(TSpan Across, TSpan Down, const TRect& Surface)
{
    TRect Result{Cut(Across.First, Surface.Left, Surface.Right), Cut(Down.First, Surface.Top, Surface.Bottom),
                 Cut(Across.End, Surface.Left, Surface.Right), Cut(Down.End, Surface.Top, Surface.Bottom)};
    if (Result.Width() <= 0 || Result.Height() <= 0)
        return {};
    return Result;
}

} // namespace

// A pen of width 2a along the line through the pixel centres x + 0.5 covers the centres strictly between
// x + 0.5 − a and x + 0.5 + a; the mitred corners of a right angle are square, so the outline is the
// rectangle grown by a less the rectangle shrunk by a. With f the whole part of a, that is the pixels
// from x − f to x + w + f, less those from x + f + 1 to x + w − f − 1.
std::optional<std::array<TRect, 4>> OutlineBands(int X, int Y, int Width, int Height, float PenWidth,
                                                 const TRect& Surface)
{
    const std::optional<int64_t> F = WholeHalfPen(PenWidth);
    if (!F || Width == 0 || Height == 0)
        return std::nullopt;
    // A rectangle given with a negative size is the same rectangle taken from its other corner.
    const int64_t Left = std::min<int64_t>(X, int64_t(X) + Width),
                  Right = std::max<int64_t>(X, int64_t(X) + Width);
    const int64_t Top = std::min<int64_t>(Y, int64_t(Y) + Height),
                  Bottom = std::max<int64_t>(Y, int64_t(Y) + Height);

    const TSpan OuterX{Left - *F, Right + *F + 1}, OuterY{Top - *F, Bottom + *F + 1};
    const TSpan InnerX{Left + *F + 1, Right - *F}, InnerY{Top + *F + 1, Bottom - *F};
    if (InnerX.End <= InnerX.First || InnerY.End <= InnerY.First)
        return std::array<TRect, 4>{Band(OuterX, OuterY, Surface)};
    return std::array<TRect, 4>{
        Band(OuterX, {OuterY.First, InnerY.First}, Surface), Band(OuterX, {InnerY.End, OuterY.End}, Surface),
        Band({OuterX.First, InnerX.First}, InnerY, Surface), Band({InnerX.End, OuterX.End}, InnerY, Surface)};
}
