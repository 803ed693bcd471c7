#include "platform/drawing/Stroke.h"

#include "platform/drawing/RectangleOutline.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

namespace {

// Pixel centres lie on integer coordinates, so strokes go through the middle of the pixels they name.
constexpr qreal PixelCentre = 0.5;

// Qt measures the miter from the join point, in pen widths; this is a ratio of 10 between the
// miter's length and the pen's width.
constexpr qreal QtMiterLimit = 5;

QPen QPenOf(ARGB Color, float Width)
{
    QPen Result(QColor::fromRgba(Color), Width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Result.setMiterLimit(QtMiterLimit);
    return Result;
}

// One pen for every stroke: a pen made anew, or given a new colour, takes memory each paint.
const QPen& PenOf(ARGB Color, float Width)
{
    thread_local QPen Pen = QPenOf(Color, Width);
    if (Pen.color().rgba() != Color)
        Pen.setColor(QColor::fromRgba(Color));
    // Qt's setter refuses a negative width, which its constructor takes as given.
    if (Pen.widthF() != qreal(Width) && Width < 0)
        Pen = QPenOf(Color, Width);
    else if (Pen.widthF() != qreal(Width))
        Pen.setWidthF(Width);
    return Pen;
}

// The painter's state is put back by hand: saving it would copy it onto the heap on every stroke.
void StrokePath(QPainter& Painter, const QPainterPath& Path, ARGB Color, float PenWidth)
{
    const QTransform Transform = Painter.worldTransform();
    const bool Antialiased = Painter.testRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.translate(PixelCentre, PixelCentre);
    Painter.strokePath(Path, PenOf(Color, PenWidth));
    Painter.setWorldTransform(Transform);
    Painter.setRenderHint(QPainter::Antialiasing, Antialiased);
}

QPointF ToQPointF(TPointD P)
{
    return {P.X, P.Y};
}

void AppendFigure(QPainterPath& Path, const TFigure& Figure, const TBoxD& Visible, const TBoxD& Reach,
                  std::vector<TPathPiece>& Pieces)
{
    Pieces.clear();
    for (const TCubicSegment& Segment : Figure)
        AppendClippedSegment(Segment, Visible, Reach, Pieces);
    Path.moveTo(ToQPointF(ClampToBox(Figure.front().P0, Reach)));
    bool HasGap = false;
    for (const TPathPiece& Piece : Pieces) {
        switch (Piece.Kind) {
        case TPieceKind::Move:
            Path.moveTo(ToQPointF(Piece.End));
            HasGap = true;
            break;
        case TPieceKind::Line:
            Path.lineTo(ToQPointF(Piece.End));
            break;
        case TPieceKind::Cubic:
            Path.cubicTo(ToQPointF(Piece.C1), ToQPointF(Piece.C2), ToQPointF(Piece.End));
            break;
        }
    }
    if (!HasGap)
        Path.closeSubpath();
}

// Built into the same path and pieces every paint, which keep their memory.
const QPainterPath& ClippedPath(const std::vector<TFigure>& Figures, const TBoxD& Visible)
{
    thread_local QPainterPath Path;
    thread_local std::vector<TPathPiece> Pieces;
    const TBoxD Reach = ReachAround(Visible);
    Path.clear();
    for (const TFigure& Figure : Figures)
        if (!Figure.empty())
            AppendFigure(Path, Figure, Visible, Reach, Pieces);
    return Path;
}

} // namespace

// A miter stops QtMiterLimit pen widths out from its join point, half a pen width to the side; one pixel
// more covers the rasteriser's rounding.
double StrokeReach(float PenWidth)
{
    const double Width = std::abs(double(PenWidth));
    if (!std::isfinite(Width))
        return std::numeric_limits<double>::infinity();
    return Width * (QtMiterLimit + 0.5) + 1;
}

// A part of the figures beyond this box, clipped, cannot reach the surface, with the reach again to spare.
TBoxD StrokeClipBox(QSize Surface, float PenWidth)
{
    const double Margin = 2 * StrokeReach(PenWidth);
    return {-Margin, -Margin, Surface.width() + Margin, Surface.height() + Margin};
}

void StrokeFigures(QPainter& Painter, const std::vector<TFigure>& Figures, ARGB Color, float PenWidth,
                   QSize Surface)
{
    StrokePath(Painter, ClippedPath(Figures, StrokeClipBox(Surface, PenWidth)), Color, PenWidth);
}

void StrokeRectangle(QPainter& Painter, int X, int Y, int Width, int Height, ARGB Color, float PenWidth,
                     QSize Surface)
{
    const TRect Whole{0, 0, Surface.width(), Surface.height()};
    if (const auto Bands = OutlineBands(X, Y, Width, Height, PenWidth, Whole)) {
        for (const TRect& Band : *Bands)
            if (Band.Width() > 0)
                Painter.fillRect(Band.Left, Band.Top, Band.Width(), Band.Height(), QColor::fromRgba(Color));
        return;
    }
    QPainterPath Outline;
    Outline.addRect(X, Y, Width, Height);
    StrokePath(Painter, Outline, Color, PenWidth);
}
