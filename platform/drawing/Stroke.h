#pragma once
// Inside the layer only: strokes on a painter. A pen is centred on the line through the pixel centres
// that integer coordinates name, with flat caps and mitred joins; nothing is anti-aliased.

#include "platform/drawing/DrawingCall.h"

class QPainter;
class QSize;

// How far a stroke of this width can reach beyond its line, miters included: infinite when the width is
// no number.
double StrokeReach(float PenWidth);

// The box beyond which the figures are clipped before they reach the painter: the surface, widened by
// twice as much as a stroke of this pen can reach beyond its line.
TBoxD StrokeClipBox(QSize Surface, float PenWidth);

// Far-away parts of the figures are clipped first, so that the rasteriser stays exact on the surface.
void StrokeFigures(QPainter& Painter, const std::vector<TFigure>& Figures, ARGB Color, float PenWidth,
                   QSize Surface);

// Where the stroker's pixels are known to be whole bands, the bands are filled instead.
void StrokeRectangle(QPainter& Painter, int X, int Y, int Width, int Height, ARGB Color, float PenWidth,
                     QSize Surface);
