#include "platform/drawing/DrawingCall.h"

#include "platform/drawing/RectangleOutline.h"
#include "platform/drawing/Stroke.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

template <typename T> bool SameBits(const T& A, const T& B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

bool SameFigure(const TFigure& A, const TFigure& B)
{
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), SameBits<TCubicSegment>);
}

constexpr ARGB Opaque = 0xFF000000;

QRect Whole(QSize Surface)
{
    return QRect(QPoint(0, 0), Surface);
}

// The pixels that cover the box, cut to the surface; all of them for a box that is no number.
QRect PixelsCovering(const TBoxD& Box, QSize Surface)
{
    if (!std::isfinite(Box.Left) || !std::isfinite(Box.Top) || !std::isfinite(Box.Right) ||
        !std::isfinite(Box.Bottom))
        return Whole(Surface);
    const double Left = std::max(std::floor(Box.Left), 0.0);
    const double Top = std::max(std::floor(Box.Top), 0.0);
    const double Right = std::min(std::ceil(Box.Right), double(Surface.width()));
    const double Bottom = std::min(std::ceil(Box.Bottom), double(Surface.height()));
    if (Right <= Left || Bottom <= Top)
        return {};
    return QRect(int(Left), int(Top), int(Right - Left), int(Bottom - Top));
}

TBoxD Grown(const TBoxD& Box, double By)
{
    return {Box.Left - By, Box.Top - By, Box.Right + By, Box.Bottom + By};
}

// Where a stroke along this box can reach: the box moved onto the pixel centres, widened by the pen.
QRect StrokeCovering(const TBoxD& Box, float PenWidth, QSize Surface)
{
    const TBoxD Centred{Box.Left + 0.5, Box.Top + 0.5, Box.Right + 0.5, Box.Bottom + 0.5};
    return PixelsCovering(Grown(Centred, StrokeReach(PenWidth)), Surface);
}

TBoxD RectangleBox(const TDrawingCall& Call)
{
    const double X = Call.X, Y = Call.Y;
    const double Right = X + Call.Width, Bottom = Y + Call.Height;
    return {std::min(X, Right), std::min(Y, Bottom), std::max(X, Right), std::max(Y, Bottom)};
}

TBoxD United(const TBoxD& A, const TBoxD& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

QRect OutlineBounds(const TDrawingCall& Call, QSize Surface)
{
    const TRect Whole{0, 0, Surface.width(), Surface.height()};
    const auto Bands = OutlineBands(Call.X, Call.Y, Call.Width, Call.Height, Call.PenWidth, Whole);
    if (!Bands)
        return StrokeCovering(RectangleBox(Call), Call.PenWidth, Surface);
    QRect Bounds;
    for (const TRect& Band : *Bands)
        Bounds |= QRect(Band.Left, Band.Top, Band.Width(), Band.Height());
    return Bounds;
}

// A cubic segment lies within the box of its control points, and where it joins the next one the join
// stays within the pen's reach. A segment that is no number is not drawn at all.
QRect StrokeBounds(const TDrawingCall& Call, QSize Surface)
{
    std::optional<TBoxD> Box;
    for (const TFigure& Figure : Call.Figures)
        for (const TCubicSegment& S : Figure)
            if (Finite(S))
                Box = Box ? United(*Box, ControlBox(S)) : ControlBox(S);
    return Box ? StrokeCovering(*Box, Call.PenWidth, Surface) : QRect();
}

// Exactly Width × Height pixels from (X, Y), cut to the surface.
QRect FillRect(const TDrawingCall& Call, QSize Surface)
{
    if (Call.Width <= 0 || Call.Height <= 0)
        return {};
    return PixelsCovering(RectangleBox(Call), Surface);
}

// Every pixel of Inner lies in Outer; an empty Inner lies in anything.
bool Contains(const TRect& Outer, const TRect& Inner)
{
    return Inner.Width() <= 0 || Inner.Height() <= 0 || Encloses(Outer, Inner);
}

} // namespace

bool operator==(const TDrawingCall& A, const TDrawingCall& B)
{
    return A.Kind == B.Kind && A.Color == B.Color && A.X == B.X && A.Y == B.Y && A.Width == B.Width &&
           A.Height == B.Height && SameBits(A.PenWidth, B.PenWidth) &&
           std::equal(A.Figures.begin(), A.Figures.end(), B.Figures.begin(), B.Figures.end(), SameFigure);
}

QRect TouchedBounds(const TDrawingCall& Call, QSize Surface)
{
    switch (Call.Kind) {
    case TDrawingCall::Clear:
        return Whole(Surface);
    case TDrawingCall::Fill:
        return FillRect(Call, Surface);
    case TDrawingCall::Outline:
        return OutlineBounds(Call, Surface);
    case TDrawingCall::Stroke:
        return StrokeBounds(Call, Surface);
    }
    return Whole(Surface);
}

void Draw(QPainter& Painter, const TDrawingCall& Call, QSize Surface)
{
    const QColor Color = QColor::fromRgba(Call.Color);
    switch (Call.Kind) {
    case TDrawingCall::Clear:
        // An opaque colour over whatever lay there leaves the colour: no mode to set, nor state to save.
        if ((Call.Color & Opaque) == Opaque &&
            Painter.compositionMode() == QPainter::CompositionMode_SourceOver && Painter.opacity() == 1.0) {
            Painter.fillRect(Whole(Surface), Color);
            break;
        }
        Painter.save();
        Painter.setCompositionMode(QPainter::CompositionMode_Source);
        Painter.fillRect(Whole(Surface), Color);
        Painter.restore();
        break;
    case TDrawingCall::Fill:
        if (const QRect Pixels = FillRect(Call, Surface); !Pixels.isEmpty())
            Painter.fillRect(Pixels, Color);
        break;
    case TDrawingCall::Outline:
        StrokeRectangle(Painter, Call.X, Call.Y, Call.Width, Call.Height, Call.Color, Call.PenWidth, Surface);
        break;
    case TDrawingCall::Stroke:
        StrokeFigures(Painter, Call.Figures, Call.Color, Call.PenWidth, Surface);
        break;
    }
}

std::optional<TDrawingCall> AsOneFill(const TDrawingCall& First, const TDrawingCall& Second)
{
    if (First.Kind != TDrawingCall::Outline || Second.Kind != TDrawingCall::Fill ||
        First.Color != Second.Color || (First.Color & Opaque) != Opaque || Second.Width <= 0 ||
        Second.Height <= 0)
        return std::nullopt;
    const auto Rects = OutlineRects(First.X, First.Y, First.Width, First.Height, First.PenWidth);
    const TRect Fill{Second.X, Second.Y, Saturated(int64_t{Second.X} + Second.Width),
                     Saturated(int64_t{Second.Y} + Second.Height)};
    if (!Rects || !Contains(Fill, Rects->Inner) || !Contains(Rects->Outer, Fill))
        return std::nullopt;
    const TRect& Outer = Rects->Outer;
    return TDrawingCall{.Kind = TDrawingCall::Fill,
                        .Color = First.Color,
                        .X = Outer.Left,
                        .Y = Outer.Top,
                        .Width = Outer.Width(),
                        .Height = Outer.Height()};
}
