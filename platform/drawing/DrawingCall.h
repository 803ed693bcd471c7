#pragma once
// Inside the layer only: one drawing call of a paint as it reaches the surface, kept so that it can be
// drawn again later and compared with the same call of another paint.

#include "platform/drawing/GdiPlus.h"
#include "platform/drawing/Spline.h"

#include <optional>
#include <vector>

class QPainter;
class QRect;
class QSize;

using TFigure = std::vector<TCubicSegment>;

struct TDrawingCall
{
    enum TKind
    {
        Clear,   // the whole surface, whatever lay there before
        Fill,    // the pixels of the integer rectangle
        Outline, // the integer rectangle's outline, with the pen
        Stroke   // the figures' outlines, with the pen
    };
    TKind Kind = Clear;
    ARGB Color = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    float PenWidth = 0;
    std::vector<TFigure> Figures{};
};

// Bit for bit: two calls that compare equal draw the same pixels on surfaces of one size.
bool operator==(const TDrawingCall& A, const TDrawingCall& B);

// Every pixel of a surface of this size that the call can change lies in the rectangle.
QRect TouchedBounds(const TDrawingCall& Call, QSize Surface);

void Draw(QPainter& Painter, const TDrawingCall& Call, QSize Surface);

// An outline and after it a fill of its whole inside, nothing beyond, in the same opaque colour: one fill
// of the outline's outer rectangle gives the same pixels. None for any other pair.
std::optional<TDrawingCall> AsOneFill(const TDrawingCall& First, const TDrawingCall& Second);
