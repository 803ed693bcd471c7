/*
 * Paints the same picture with QPainter and with Cairo: white ground, red closed curve, black
 * handles. Both take their segments from the fixed start points, so dragging has no effect here,
 * and both use the same pen width, joins and pixel offsets. PaintWithQPainter sets up its painter
 * on each call, while TCairoPeer keeps one surface over the image and makes a new context for each
 * Paint.
 */
#include "Peers.h"

#include "curve/CurvePoints.h"
#include "platform/drawing/Spline.h"
#include "tests/Picture.h"

#include <QPainter>
#include <QPainterPath>
#include <cairo.h>

namespace {

constexpr float Tension = 0.5f;
constexpr double CurveWidth = 5.0;
// The miter may reach ten pen widths: Cairo's ratio of 10 is Qt's 5 half-widths.
constexpr double CairoMiterLimit = 10.0;
constexpr double QtMiterLimit = 5.0;
// Strokes run through pixel centres.
constexpr double PixelCentre = 0.5;
using Picture::HandleReach;
using Picture::HandleSide;

// Computed afresh for each painting, so both peers' times include the spline.
std::vector<TCubicSegment> Segments()
{
    return ClosedCardinalSegments(CurveStartPoints, CurvePointCount, Tension);
}

void SetSource(cairo_t* Cairo, QRgb Colour)
{
    cairo_set_source_rgb(Cairo, qRed(Colour) / 255.0, qGreen(Colour) / 255.0, qBlue(Colour) / 255.0);
}

} // namespace

void PaintWithQPainter(QImage& Image)
{
    QPainter Painter(&Image);
    Painter.fillRect(Image.rect(), QColor(Picture::White));
    const std::vector<TCubicSegment> Curve = Segments();
    QPainterPath Path(QPointF(Curve.front().P0.X, Curve.front().P0.Y));
    for (const TCubicSegment& S : Curve)
        Path.cubicTo(S.C1.X, S.C1.Y, S.C2.X, S.C2.Y, S.P3.X, S.P3.Y);
    // Closing joins the last segment to the first with a miter; an open path would end in two flat
    // caps there.
    Path.closeSubpath();
    QPen Pen(QColor(Picture::Red), CurveWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Pen.setMiterLimit(QtMiterLimit);
    Painter.translate(PixelCentre, PixelCentre);
    Painter.strokePath(Path, Pen);
    // The half-pixel shift is for the stroke only; the handles are whole-pixel rectangles and must
    // stay on the grid.
    Painter.resetTransform();
    for (const TPoint& P : CurveStartPoints)
        Painter.fillRect(P.X - HandleReach, P.Y - HandleReach, HandleSide, HandleSide,
                         QColor(Picture::Black));
}

// The surface draws straight into the image's own memory, so the image must outlive this object
// and keep its buffer. Its format must match Cairo's ARGB32, which is premultiplied.
TCairoPeer::TCairoPeer(QImage& Image)
    : FSurface(cairo_image_surface_create_for_data(Image.bits(), CAIRO_FORMAT_ARGB32, Image.width(),
                                                   Image.height(), int(Image.bytesPerLine())))
{
}

TCairoPeer::~TCairoPeer()
{
    cairo_surface_destroy(FSurface);
}

void TCairoPeer::Paint()
{
    cairo_t* Cairo = cairo_create(FSurface);
    // Cairo smooths edges by default, whereas QPainter does so only on request.
    cairo_set_antialias(Cairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(Cairo, CAIRO_OPERATOR_SOURCE);
    SetSource(Cairo, Picture::White);
    cairo_paint(Cairo);

    const std::vector<TCubicSegment> Curve = Segments();
    cairo_move_to(Cairo, Curve.front().P0.X + PixelCentre, Curve.front().P0.Y + PixelCentre);
    for (const TCubicSegment& S : Curve)
        cairo_curve_to(Cairo, S.C1.X + PixelCentre, S.C1.Y + PixelCentre, S.C2.X + PixelCentre,
                       S.C2.Y + PixelCentre, S.P3.X + PixelCentre, S.P3.Y + PixelCentre);
    cairo_close_path(Cairo);
    cairo_set_line_width(Cairo, CurveWidth);
    cairo_set_line_cap(Cairo, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(Cairo, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(Cairo, CairoMiterLimit);
    SetSource(Cairo, Picture::Red);
    // Stroking also clears the path, so the handles below start from an empty one.
    cairo_stroke(Cairo);

    for (const TPoint& P : CurveStartPoints)
        cairo_rectangle(Cairo, P.X - HandleReach, P.Y - HandleReach, HandleSide, HandleSide);
    SetSource(Cairo, Picture::Black);
    cairo_fill(Cairo);
    cairo_destroy(Cairo);
}
