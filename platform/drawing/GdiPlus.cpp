#include "platform/drawing/GdiPlus.h"

#include "platform/drawing/DeviceContext.h"
#include "platform/drawing/Spline.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

struct GpGraphics
{
    QPainter* Painter;
    int Width;
    int Height;
};

struct GpPen
{
    ARGB Color;
    float Width;
};

struct GpPath
{
    struct Figure
    {
        std::vector<TCubicSegment> Segments;
    };
    GpFillMode FillMode;
    std::vector<Figure> Figures;
};

namespace {

int StartCount = 0;

bool Started()
{
    return StartCount > 0;
}

QColor ColorOf(ARGB Color)
{
    return QColor::fromRgba(Color);
}

// Pixel centres lie on integer coordinates, so strokes go through the middle of the pixels they name.
constexpr qreal PixelCentre = 0.5;

// Qt measures the miter from the join point, in pen widths; this is a ratio of 10 between the
// miter's length and the pen's width.
constexpr qreal QtMiterLimit = 5;

QPen QPenOf(const GpPen& Pen)
{
    QPen Result(ColorOf(Pen.Color), Pen.Width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Result.setMiterLimit(QtMiterLimit);
    return Result;
}

void Stroke(GpGraphics& Graphics, const GpPen& Pen, const QPainterPath& Path)
{
    QPainter& Painter = *Graphics.Painter;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.translate(PixelCentre, PixelCentre);
    Painter.strokePath(Path, QPenOf(Pen));
    Painter.restore();
}

// The device, widened by as much as a stroke of this pen can reach beyond its line, miters included.
TBoxD VisibleBox(const GpGraphics& Graphics, const GpPen& Pen)
{
    const double Margin = std::abs(double(Pen.Width)) * 10 + 2;
    return {-Margin, -Margin, Graphics.Width + Margin, Graphics.Height + Margin};
}

QPointF ToQPointF(TPointD P)
{
    return {P.X, P.Y};
}

QPainterPath ClippedPath(const GpPath& Path, const TBoxD& Visible)
{
    const TBoxD Reach = ReachAround(Visible);
    QPainterPath Result;
    Result.setFillRule(Path.FillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    std::vector<TPathPiece> Pieces;
    for (const GpPath::Figure& Figure : Path.Figures) {
        if (Figure.Segments.empty())
            continue;
        Pieces.clear();
        for (const TCubicSegment& Segment : Figure.Segments)
            AppendClippedSegment(Segment, Visible, Reach, Pieces);
        Result.moveTo(ToQPointF(ClampToBox(Figure.Segments.front().P0, Reach)));
        bool HasGap = false;
        for (const TPathPiece& Piece : Pieces) {
            switch (Piece.Kind) {
            case TPieceKind::Move:
                Result.moveTo(ToQPointF(Piece.End));
                HasGap = true;
                break;
            case TPieceKind::Line:
                Result.lineTo(ToQPointF(Piece.End));
                break;
            case TPieceKind::Cubic:
                Result.cubicTo(ToQPointF(Piece.C1), ToQPointF(Piece.C2), ToQPointF(Piece.End));
                break;
            }
        }
        if (!HasGap)
            Result.closeSubpath();
    }
    return Result;
}

template <typename T, typename... Args> GpStatus Create(T** Result, Args&&... Arguments)
{
    if (!Result)
        return InvalidParameter;
    *Result = nullptr;
    if (!Started())
        return GdiplusNotInitialized;
    *Result = new (std::nothrow) T{std::forward<Args>(Arguments)...};
    return *Result ? Ok : OutOfMemory;
}

template <typename T> GpStatus Delete(T* Object)
{
    if (!Object)
        return InvalidParameter;
    delete Object;
    return Ok;
}

bool Usable(const GpGraphics* Graphics)
{
    return Started() && Graphics && Graphics->Painter;
}

} // namespace

GpStatus GdiplusStartup(ULONG_PTR* Token, const GdiplusStartupInput* Input, GdiplusStartupOutput* Output)
{
    if (!Token || !Input)
        return InvalidParameter;
    if (Input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (Output)
        *Output = {};
    *Token = static_cast<ULONG_PTR>(++StartCount);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR)
{
    if (StartCount > 0)
        --StartCount;
}

GpStatus GdipCreateFromHDC(HDC DC, GpGraphics** Graphics)
{
    if (!DC || !DC->Painter || !DC->Painter->isActive()) {
        if (Graphics)
            *Graphics = nullptr;
        return InvalidParameter;
    }
    return Create(Graphics, DC->Painter, DC->Width, DC->Height);
}

GpStatus GdipDeleteGraphics(GpGraphics* Graphics)
{
    return Delete(Graphics);
}

GpStatus GdipGraphicsClear(GpGraphics* Graphics, ARGB Color)
{
    if (!Usable(Graphics))
        return InvalidParameter;
    QPainter& Painter = *Graphics->Painter;
    Painter.save();
    Painter.setCompositionMode(QPainter::CompositionMode_Source);
    Painter.fillRect(0, 0, Graphics->Width, Graphics->Height, ColorOf(Color));
    Painter.restore();
    return Ok;
}

GpStatus GdipCreatePen1(ARGB Color, float Width, GpUnit Unit, GpPen** Pen)
{
    if (Unit != UnitWorld && Unit != UnitPixel) {
        if (Pen)
            *Pen = nullptr;
        return InvalidParameter;
    }
    return Create(Pen, Color, Width);
}

GpStatus GdipSetPenColor(GpPen* Pen, ARGB Color)
{
    if (!Pen)
        return InvalidParameter;
    Pen->Color = Color;
    return Ok;
}

GpStatus GdipSetPenWidth(GpPen* Pen, float Width)
{
    if (!Pen)
        return InvalidParameter;
    Pen->Width = Width;
    return Ok;
}

GpStatus GdipDeletePen(GpPen* Pen)
{
    return Delete(Pen);
}

GpStatus GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush)
{
    return Create(Brush, GpBrush{Color});
}

GpStatus GdipDeleteBrush(GpBrush* Brush)
{
    return Delete(static_cast<GpSolidFill*>(Brush));
}

GpStatus GdipCreatePath(GpFillMode FillMode, GpPath** Path)
{
    return Create(Path, FillMode, std::vector<GpPath::Figure>{});
}

GpStatus GdipAddPathClosedCurve2I(GpPath* Path, const GpPoint* Points, int Count, float Tension)
{
    if (!Path || !Points || Count < 3)
        return InvalidParameter;
    Path->Figures.push_back({ClosedCardinalSegments(Points, Count, Tension)});
    return Ok;
}

GpStatus GdipDeletePath(GpPath* Path)
{
    return Delete(Path);
}

GpStatus GdipDrawPath(GpGraphics* Graphics, GpPen* Pen, GpPath* Path)
{
    if (!Usable(Graphics) || !Pen || !Path)
        return InvalidParameter;
    Stroke(*Graphics, *Pen, ClippedPath(*Path, VisibleBox(*Graphics, *Pen)));
    return Ok;
}

GpStatus GdipDrawRectangleI(GpGraphics* Graphics, GpPen* Pen, int X, int Y, int Width, int Height)
{
    if (!Usable(Graphics) || !Pen)
        return InvalidParameter;
    QPainterPath Outline;
    Outline.addRect(X, Y, Width, Height);
    Stroke(*Graphics, *Pen, Outline);
    return Ok;
}

GpStatus GdipFillRectangleI(GpGraphics* Graphics, GpBrush* Brush, int X, int Y, int Width, int Height)
{
    if (!Usable(Graphics) || !Brush)
        return InvalidParameter;
    // The pixels whose centres lie inside: exactly Width × Height of them, from (X, Y), as far as they
    // are on the device. Cut to it first, the edges fit Qt's integers wherever the rectangle lies.
    const int64_t Left = std::max<int64_t>(X, 0), Top = std::max<int64_t>(Y, 0);
    const int64_t Right = std::min<int64_t>(int64_t{X} + Width, Graphics->Width);
    const int64_t Bottom = std::min<int64_t>(int64_t{Y} + Height, Graphics->Height);
    if (Left < Right && Top < Bottom)
        Graphics->Painter->fillRect(QRect(int(Left), int(Top), int(Right - Left), int(Bottom - Top)),
                                    ColorOf(Brush->Color));
    return Ok;
}
