// The picture the curve panel paints, checked pixel by pixel against the curve's formula.

#include "ImageContext.h"
#include "Support.h"
#include "TestMain.h"
#include "platform/drawing/DisplayList.h"
#include "platform/drawing/GdiPlus.h"
#include "platform/drawing/RectangleOutline.h"

#include <QPainter>
#include <QPainterPath>
#include <cfloat>
#include <cmath>

using namespace Support;

namespace {

constexpr int PanelWidth = Picture::PanelSize.width();
constexpr int PanelHeight = Picture::PanelSize.height();

// Pixels whose centre lies within Radius of some sample of the curve.
QImage NearCurve(const std::vector<TSample>& Samples, double Radius, int Width, int Height)
{
    // One byte per pixel lets scanLine(Y)[X] address pixel X directly; 1 marks a pixel near the
    // curve, 0 the rest.
    QImage Mask(Width, Height, QImage::Format_Grayscale8);
    Mask.fill(0);
    // Rounding up makes the search box large enough: with a radius of 3.5 it reaches 4 pixels,
    // which also covers the half pixel lost when the sample is rounded to its centre.
    const int Reach = int(std::ceil(Radius));
    for (const TSample& S : Samples) {
        // Samples this far out cannot mark a pixel. Skipping them before the conversion to int
        // also keeps the huge coordinates of large tensions out of it.
        if (S.X < -Reach || S.Y < -Reach || S.X > Width + Reach || S.Y > Height + Reach)
            continue;
        const int CX = int(std::lround(S.X)), CY = int(std::lround(S.Y));
        for (int Y = std::max(CY - Reach, 0); Y <= std::min(CY + Reach, Height - 1); ++Y)
            for (int X = std::max(CX - Reach, 0); X <= std::min(CX + Reach, Width - 1); ++X)
                if (std::hypot(X - S.X, Y - S.Y) <= Radius)
                    Mask.scanLine(Y)[X] = 1;
    }
    return Mask;
}

// The distance is taken on each axis separately, so the area is a square: a distance of 5 gives
// the 11 × 11 pixels of a handle, 6 adds a ring one pixel wide.
bool NearAnyHandle(int X, int Y, int Distance)
{
    for (const TPoint& P : CurvePoints)
        if (std::abs(X - P.X) <= Distance && std::abs(Y - P.Y) <= Distance)
            return true;
    return false;
}

// The panel paints from the shared CurvePoints, so a test that moves points has to do it before
// this call.
QImage PaintAt(float Tension)
{
    THostedPanel Hosted;
    Hosted.Panel->SetCurveTension(Tension);
    return Grab(Hosted.Panel);
}

// The curve alone, stroked either through the drawing calls or straight through Qt unclipped.
QImage StrokeThroughDrawingCalls(float Tension)
{
    QImage Image(PanelWidth, PanelHeight, QImage::Format_ARGB32);
    Image.fill(White);
    TImageContext DC(Image);
    GpGraphics* Graphics = nullptr;
    GpPen* Pen = nullptr;
    GpPath* Path = nullptr;
    GdipCreateFromHDC(DC.Handle(), &Graphics);
    GdipCreatePen1(0xFFFF0000, 5.0f, UnitWorld, &Pen);
    GdipCreatePath(FillModeAlternate, &Path);
    GdipAddPathClosedCurve2I(Path, CurvePoints, CurvePointCount, Tension);
    GdipDrawPath(Graphics, Pen, Path);
    GdipDeletePath(Path);
    GdipDeletePen(Pen);
    GdipDeleteGraphics(Graphics);
    // The image is handed on only after the graphics object is deleted and the context finished;
    // the other tests that draw through these calls keep the same order.
    DC.Finish();
    return Image;
}

QImage StrokeUnclipped(float Tension)
{
    QImage Image(PanelWidth, PanelHeight, QImage::Format_ARGB32);
    Image.fill(White);
    QPainter Painter(&Image);
    // Qt puts whole coordinates on pixel corners. Half a pixel of shift puts them on pixel
    // centres, where the drawing calls have them.
    Painter.translate(0.5, 0.5);
    QPen Pen(QColor(255, 0, 0), 5.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt's default limit is 2, which would bevel sharp joins that the drawing calls still draw as
    // miters.
    Pen.setMiterLimit(5);
    // The spline's tangent at a point is the tension times the vector between its two neighbours,
    // and a Bézier control point lies a third of the tangent away. At tension 0.5, K is 1/6, so
    // neighbours 120 pixels apart move the control point by 20.
    const double K = double(Tension) / 3;
    // Adding 4 before the remainder wraps both ends: the first segment asks for P(-1) and gets
    // point 3, the last asks for P(5) and gets point 1.
    auto P = [](int I) { return QPointF(CurvePoints[(I + 4) % 4].X, CurvePoints[(I + 4) % 4].Y); };
    QPainterPath Path(P(0));
    for (int I = 0; I < 4; ++I)
        Path.cubicTo(P(I) + K * (P(I + 1) - P(I - 1)), P(I + 1) - K * (P(I + 2) - P(I)), P(I + 1));
    // Closing the path turns the meeting of the last and first segments into a join instead of two
    // flat ends.
    Path.closeSubpath();
    Painter.strokePath(Path, Pen);
    return Image;
}

// One coat of the half see-through red brings this grey's green part from 128 to about 64, a
// second to about 32, so overlapping strokes show up in a comparison.
constexpr QRgb Grey = 0xFF808080;
// Half see-through, so that a pixel drawn twice shows.
constexpr ARGB SeeThroughRed = 0x80FF0000;

QImage OutlineThroughDrawingCalls(QRect Rect, float PenWidth)
{
    // The size has to stay the same in both outline helpers and in the rectangle the outline test
    // passes to OutlineBands.
    QImage Image(60, 60, QImage::Format_ARGB32);
    Image.fill(Grey);
    TImageContext DC(Image);
    GpGraphics* Graphics = nullptr;
    GpPen* Pen = nullptr;
    GdipCreateFromHDC(DC.Handle(), &Graphics);
    GdipCreatePen1(SeeThroughRed, PenWidth, UnitWorld, &Pen);
    GdipDrawRectangleI(Graphics, Pen, Rect.x(), Rect.y(), Rect.width(), Rect.height());
    GdipDeletePen(Pen);
    GdipDeleteGraphics(Graphics);
    DC.Finish();
    return Image;
}

// The outline as Qt's path stroker draws it.
QImage OutlineByTheStroker(QRect Rect, float PenWidth)
{
    QImage Image(60, 60, QImage::Format_ARGB32);
    Image.fill(Grey);
    QPainter Painter(&Image);
    Painter.translate(0.5, 0.5);
    QPen Pen(QColor::fromRgba(SeeThroughRed), PenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Pen.setMiterLimit(5);
    // A rectangle added to a path is closed, so all four corners are mitered joins. The stroke is
    // filled as one shape, which lays a single coat even where the edges meet.
    QPainterPath Path;
    Path.addRect(Rect.x(), Rect.y(), Rect.width(), Rect.height());
    Painter.strokePath(Path, Pen);
    return Image;
}

// The calls drawn one by one, or as a recorded list, which may draw some of them together.
QImage DrawnOneByOne(const std::vector<TDrawingCall>& Calls)
{
    // This is the reference for DrawnAsList: each call goes to the painter alone, so nothing can
    // be merged.
    QImage Image(60, 60, QImage::Format_ARGB32);
    Image.fill(Grey);
    QPainter Painter(&Image);
    for (const TDrawingCall& Call : Calls)
        Draw(Painter, Call, Image.size());
    return Image;
}

QImage DrawnAsList(const std::vector<TDrawingCall>& Calls)
{
    QImage Image(60, 60, QImage::Format_ARGB32);
    Image.fill(Grey);
    // The list gets the image's size up front and all calls before it draws, so neighbouring calls
    // are known to it when Draw runs.
    TDisplayList List(Image.size());
    for (const TDrawingCall& Call : Calls)
        List.Add(Call);
    QPainter Painter(&Image);
    List.Draw(Painter);
    return Image;
}

// The loops take their bounds from A, so B must have the same size. The comparison includes alpha
// and is exact, with no tolerance.
int DifferentPixels(const QImage& A, const QImage& B)
{
    int Count = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            Count += A.pixel(X, Y) != B.pixel(X, Y);
    return Count;
}

} // namespace

// The tests paint through the hosted panel, the GDI+ style calls or a display list, and compare
// the pixels with the curve's formula, with Qt's own stroking or with exact positions. CurvePoints
// is state shared by the tests and the panel. Tests may overwrite it, because it is reset before
// each of them.
class TestPainting : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row as well, so points moved by one row do not reach the
    // next.
    void init() { ResetCurvePoints(); }

    void picture_data()
    {
        QTest::addColumn<float>("tension");
        QTest::newRow("start 0.5") << 0.5f;
        QTest::newRow("straight 0") << 0.0f;
        QTest::newRow("nearest float to 0.29") << 0.29f;
        QTest::newRow("spin box top 2.5") << 2.5f;
        QTest::newRow("negative -0.05") << -0.05f;
        QTest::newRow("negative -1") << -1.0f;
        QTest::newRow("typed 9.99") << 9.99f;
        // The division is done in double and only then narrowed. Floats of this size are 2 apart,
        // so 21474836.47 becomes 21474836.
        QTest::newRow("largest the spin box delivers") << float(2147483647 / 100.0);
        QTest::newRow("most negative the spin box delivers") << float(-2147483648.0 / 100.0);
    }

    // White field, red curve along the formula and nowhere else, a black handle centred on each point.
    void picture()
    {
        QFETCH(float, tension);
        const QImage Image = PaintAt(tension);
        QCOMPARE(Image.size(), QSize(PanelWidth, PanelHeight));

        const std::vector<TSample> Samples = CurveSamples(CurvePoints, CurvePointCount, tension);
        // The pen reaches 2.5 pixels from the middle of the curve, so a radius of 3.5 leaves one
        // pixel for rounding and for the gaps between samples.
        const QImage Covered = NearCurve(Samples, 3.5, PanelWidth, PanelHeight);
        for (int Y = 0; Y < PanelHeight; ++Y)
            for (int X = 0; X < PanelWidth; ++X) {
                const QRgb Pixel = Image.pixel(X, Y);
                // Only three exact colours may occur, so a blended edge pixel fails as well.
                if (Pixel != White && Pixel != Red && Pixel != Black)
                    QFAIL(qPrintable(QString("colour %1 at (%2, %3)").arg(Pixel, 8, 16).arg(X).arg(Y)));
                if (Pixel == Red && !Covered.constScanLine(Y)[X])
                    QFAIL(qPrintable(QString("red off the curve at (%1, %2)").arg(X).arg(Y)));
                if (Pixel == Black && !NearAnyHandle(X, Y, 5))
                    QFAIL(qPrintable(QString("black off the handles at (%1, %2)").arg(X).arg(Y)));
            }

        // The loop above only shows that no red lies off the curve, and a missing curve would pass
        // it. This one demands red at the samples themselves.
        for (const TSample& S : Samples) {
            const int X = int(std::lround(S.X)), Y = int(std::lround(S.Y));
            // Handles cover the curve, so samples within 6 pixels of one are left out, as are
            // those outside the panel.
            if (X < 0 || Y < 0 || X >= PanelWidth || Y >= PanelHeight || NearAnyHandle(X, Y, 6))
                continue;
            if (Image.pixel(X, Y) != Red)
                QFAIL(qPrintable(QString("curve missing at (%1, %2)").arg(X).arg(Y)));
        }

        // Each handle: the 8 × 8 fill and the 2.5-pixel outline centred on its edge, 11 × 11 pixels in all.
        for (const TPoint& P : CurvePoints)
            for (int DY = -6; DY <= 6; ++DY)
                for (int DX = -6; DX <= 6; ++DX) {
                    // The edges lie 4 pixels from the point and half the pen adds 1.25, which
                    // makes 5.25: the last pixel centre covered is 5 away.
                    const bool Inside = std::abs(DX) <= 5 && std::abs(DY) <= 5;
                    QCOMPARE(Image.pixel(P.X + DX, P.Y + DY) == Black, Inside);
                }
    }

    // This holds only while the curve and its handles stay clear of the edges, as they do for the
    // start points at tension 0.5.
    void noBevelOrBorder()
    {
        const QImage Image = PaintAt(0.5f);
        for (int X = 0; X < PanelWidth; ++X) {
            QCOMPARE(Image.pixel(X, 0), White);
            QCOMPARE(Image.pixel(X, PanelHeight - 1), White);
        }
        for (int Y = 0; Y < PanelHeight; ++Y) {
            QCOMPARE(Image.pixel(0, Y), White);
            QCOMPARE(Image.pixel(PanelWidth - 1, Y), White);
        }
    }

    // Where Qt can stroke the whole curve itself, clipping the far-away parts first changes no pixel.
    void clippingLeavesTheVisiblePartAlone_data()
    {
        QTest::addColumn<float>("tension");
        QTest::addColumn<QList<QPoint>>("points"); // none: the start points
        QTest::newRow("0.5") << 0.5f << QList<QPoint>();
        QTest::newRow("2.5") << 2.5f << QList<QPoint>();
        QTest::newRow("-1") << -1.0f << QList<QPoint>();
        QTest::newRow("50") << 50.0f << QList<QPoint>();
        QTest::newRow("5000") << 5000.0f << QList<QPoint>();
        QTest::newRow("largest the spin box delivers") << float(2147483647 / 100.0) << QList<QPoint>();
        // Three points a little beyond the right edge and a small negative tension: the segments out
        // there turn back on themselves, and their sharp joins' miters reach in over the edge.
        QTest::newRow("sharp joins beyond the edge, -0.0224")
            << -0.0224f << QList<QPoint>{{251, 196}, {376, 36}, {373, 207}, {363, 204}};
        QTest::newRow("sharp joins beyond the edge, -0.0076")
            << -0.0076f << QList<QPoint>{{119, 143}, {379, 18}, {368, 67}, {364, 69}};
        QTest::newRow("sharp joins beyond the edge, -0.0965")
            << -0.0965f << QList<QPoint>{{170, 264}, {370, 284}, {377, 284}, {362, 153}};
    }

    void clippingLeavesTheVisiblePartAlone()
    {
        QFETCH(float, tension);
        QFETCH(QList<QPoint>, points);
        // An empty list leaves the start points that init has set. Both strokes below read
        // CurvePoints, so the points must be in place before them.
        for (int I = 0; I < points.size() && I < CurvePointCount; ++I)
            CurvePoints[I] = {points[I].x(), points[I].y()};
        QCOMPARE(DifferentPixels(StrokeThroughDrawingCalls(tension), StrokeUnclipped(tension)), 0);
    }

    // Far beyond what the rasteriser copes with, the visible part is still the curve: near the points it
    // runs along the tangents there, as it already does for the largest tension the spin box delivers.
    void farAwayTensionsDrawTheVisiblePart_data()
    {
        QTest::addColumn<float>("tension");
        QTest::newRow("1e15") << 1e15f;
        QTest::newRow("1e30") << 1e30f;
        QTest::newRow("largest float") << FLT_MAX;
        QTest::newRow("most negative float") << -FLT_MAX;
    }

    void farAwayTensionsDrawTheVisiblePart()
    {
        QFETCH(float, tension);
        // The sign of the tension decides which way the curve leaves each point, so each value is
        // compared with the spin box limit of its own sign: 1e15 with 21474836, -FLT_MAX with
        // -21474836.
        const float Limit = tension > 0 ? float(2147483647 / 100.0) : float(-2147483648.0 / 100.0);
        QCOMPARE(DifferentPixels(PaintAt(tension), PaintAt(Limit)), 0);
    }

    // Wherever a rectangle's outline is filled as bands of pixels, they are the stroker's pixels exactly.
    void outlineIsTheStrokersOutline_data()
    {
        QTest::addColumn<float>("penWidth");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("asBands");
        // Zero sizes give an outline without area, negative ones run left or up from the start
        // point. Only the zero sizes count as empty below.
        const QList<QSize> Sizes{{8, 8}, {7, 9}, {1, 1},   {2, 3},  {15, 16}, {0, 8},
                                 {8, 0}, {0, 0}, {-8, -8}, {-3, 5}, {4, -1}};
        for (float Pen : {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 5.0f, 7.5f, 1.01f, 2.02f, 3.98f})
            for (QSize Size : Sizes) {
                const bool Empty = Size.width() == 0 || Size.height() == 0;
                // Pens of a pixel or less are hairlines; where half the pen is (nearly) whole, the edges run
                // through pixel centres.
                const bool Clear = Pen != 0.5f && Pen != 1.0f && Pen != 2.0f && Pen != 2.02f && Pen != 3.98f;
                QTest::addRow("pen %g, %d x %d", Pen, Size.width(), Size.height())
                    << Pen << QRect(QPoint(25, 24), Size) << (Clear && !Empty);
            }
        QTest::newRow("the handle's pen, off the top-left corner") << 2.5f << QRect(-5, -6, 8, 8) << true;
        QTest::newRow("the handle's pen, off the bottom-right corner") << 2.5f << QRect(55, 57, 8, 8) << true;
        QTest::newRow("a wide pen across the whole image") << 7.5f << QRect(-40, 3, 200, 50) << true;
        QTest::newRow("far beyond what the rasteriser takes")
            << 2.5f << QRect(-100000, 10, 200000, 30) << true;
        // The right edge, 2147483600, still fits in an int. Nothing of it is visible, but bands
        // are expected all the same, and both pictures stay grey.
        QTest::newRow("far away") << 3.0f << QRect(2147483000, 10, 600, 10) << true;
    }

    void outlineIsTheStrokersOutline()
    {
        QFETCH(float, penWidth);
        QFETCH(QRect, rect);
        QFETCH(bool, asBands);
        const TRect Image{0, 0, 60, 60};
        // This tells whether the bands apply. The pixel comparison after it runs for every row, so
        // outlines without bands must match the stroker too.
        QCOMPARE(OutlineBands(rect.x(), rect.y(), rect.width(), rect.height(), penWidth, Image).has_value(),
                 asBands);
        QCOMPARE(
            DifferentPixels(OutlineThroughDrawingCalls(rect, penWidth), OutlineByTheStroker(rect, penWidth)),
            0);
    }

    // A handle's outline and the fill inside it are drawn as one square where that gives the same pixels.
    void outlineAndFillTogether_data()
    {
        QTest::addColumn<QRect>("outline");
        QTest::addColumn<float>("penWidth");
        QTest::addColumn<uint>("outlineColor");
        QTest::addColumn<QRect>("fill");
        QTest::addColumn<uint>("fillColor");
        QTest::addColumn<bool>("asOne");
        // These are plain uints to suit the column type; this Black hides the shared one within
        // the function.
        const uint Black = 0xFF000000, SeeThrough = 0x80000000, Blue = 0xFF0000FF;
        const QRect Handle(25, 24, 8, 8);
        // With a pen of 2.5 this outline covers columns 24 to 26 and 32 to 34 and rows 23 to 25
        // and 31 to 33. The inside is therefore 5 × 5 pixels from (27, 26), the whole 11 × 11 from
        // (24, 23).
        QTest::newRow("a handle") << Handle << 2.5f << Black << Handle << Black << true;
        QTest::newRow("a fill of just the inside")
            << Handle << 2.5f << Black << QRect(27, 26, 5, 5) << Black << true;
        QTest::newRow("a fill of the whole outline")
            << Handle << 2.5f << Black << QRect(24, 23, 11, 11) << Black << true;
        // Column 27 and row 30 of the inside stay unpainted, so one solid square would paint too
        // much.
        QTest::newRow("a fill that leaves part of the inside")
            << Handle << 2.5f << Black << QRect(28, 26, 3, 4) << Black << false;
        // The fill's last column is 35, one past the outline's 34, so the two together are wider
        // than the outline's square.
        QTest::newRow("a fill beyond the outline")
            << Handle << 2.5f << Black << QRect(24, 23, 12, 11) << Black << false;
        // Half the pen is 2.5 and the edges are only 2 apart, so opposite strokes overlap and
        // leave no hole for the fill to cover.
        QTest::newRow("an outline with no inside")
            << QRect(25, 24, 2, 2) << 5.0f << Black << QRect(25, 24, 2, 2) << Black << true;
        // Going back 8 from (33, 32) gives the same four edges as the handle at (25, 24).
        QTest::newRow("an outline given from its far corner")
            << QRect(33, 32, -8, -8) << 2.5f << Black << Handle << Black << true;
        // Drawn separately, the pixels shared by outline and fill get two coats; a single fill
        // would give them one.
        QTest::newRow("see-through") << Handle << 2.5f << SeeThrough << Handle << SeeThrough << false;
        QTest::newRow("two colours") << Handle << 2.5f << Black << Handle << Blue << false;
        // A pen of 2 has no bands, as the outline test shows, so there is nothing to join with the
        // fill.
        QTest::newRow("an outline by the stroker") << Handle << 2.0f << Black << Handle << Black << false;
        // An empty fill paints nothing, so the inside has to stay grey and the outline must not
        // turn into a solid square.
        QTest::newRow("an empty fill") << Handle << 2.5f << Black << QRect(27, 26, 0, 4) << Black << false;
    }

    void outlineAndFillTogether()
    {
        QFETCH(QRect, outline);
        QFETCH(float, penWidth);
        QFETCH(uint, outlineColor);
        QFETCH(QRect, fill);
        QFETCH(uint, fillColor);
        QFETCH(bool, asOne);
        // The order matters: AsOneFill takes the outline first and the fill second, and the list
        // draws them in that order.
        const std::vector<TDrawingCall> Calls{{.Kind = TDrawingCall::Outline,
                                               .Color = outlineColor,
                                               .X = outline.x(),
                                               .Y = outline.y(),
                                               .Width = outline.width(),
                                               .Height = outline.height(),
                                               .PenWidth = penWidth},
                                              {.Kind = TDrawingCall::Fill,
                                               .Color = fillColor,
                                               .X = fill.x(),
                                               .Y = fill.y(),
                                               .Width = fill.width(),
                                               .Height = fill.height()}};
        QCOMPARE(AsOneFill(Calls[0], Calls[1]).has_value(), asOne);
        // This must hold whether or not the calls can be joined, so joining never shows in the
        // picture.
        QCOMPARE(DifferentPixels(DrawnAsList(Calls), DrawnOneByOne(Calls)), 0);
    }

    // A clear leaves its colour on every pixel, whatever lay there and however see-through the colour.
    void clearReplacesWhatLayThere_data()
    {
        QTest::addColumn<uint>("color");
        QTest::newRow("opaque white") << 0xFFFFFFFFu;
        QTest::newRow("opaque blue") << 0xFF0000FFu;
        QTest::newRow("see-through red") << 0x80FF0000u;
        // Blending this colour would change nothing, so the row passes only if the clear
        // overwrites the pixels, alpha included.
        QTest::newRow("transparent") << 0x00000000u;
    }

    void clearReplacesWhatLayThere()
    {
        QFETCH(uint, color);
        // The opaque green square comes first, so that the clear has something to remove.
        const std::vector<TDrawingCall> Calls{
            {.Kind = TDrawingCall::Fill, .Color = 0xFF00FF00, .X = 10, .Y = 10, .Width = 20, .Height = 20},
            {.Kind = TDrawingCall::Clear, .Color = color}};
        for (const QImage& Image : {DrawnAsList(Calls), DrawnOneByOne(Calls)}) {
            const QImage Expected = [&] {
                QImage E(Image.size(), Image.format());
                // QColor::fromRgba keeps the alpha, which the comparison checks along with the
                // colour.
                E.fill(QColor::fromRgba(color));
                return E;
            }();
            QCOMPARE(DifferentPixels(Image, Expected), 0);
        }
    }

    // A tension that is no number at all draws no curve, and still the field and the handles.
    void tensionThatIsNoNumber_data()
    {
        QTest::addColumn<float>("tension");
        QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<float>::infinity();
    }

    void tensionThatIsNoNumber()
    {
        QFETCH(float, tension);
        const QImage Image = PaintAt(tension);
        // Without a curve the whole picture is known: black within 5 pixels of a point on both
        // axes, white elsewhere, and no red.
        for (int Y = 0; Y < PanelHeight; ++Y)
            for (int X = 0; X < PanelWidth; ++X)
                QCOMPARE(Image.pixel(X, Y), NearAnyHandle(X, Y, 5) ? Black : White);
    }

    // The curve's pen is 5 pixels wide: at tension 0 a level or upright segment is a band exactly 5
    // pixels across, centred on the line through the points' pixels.
    void curveBandIsThePensWidth_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<QPoint>("first");
        // A rectangle's corners, so that each segment runs level or upright.
        QTest::newRow("across the top, a level segment")
            << QPoint(175, 90) << QPoint(0, 1) << QPoint(175, 98);
        QTest::newRow("across the right, an upright segment")
            << QPoint(290, 150) << QPoint(1, 0) << QPoint(298, 150);
        QTest::newRow("across the bottom") << QPoint(120, 190) << QPoint(0, 1) << QPoint(120, 198);
        QTest::newRow("across the left") << QPoint(40, 170) << QPoint(1, 0) << QPoint(48, 170);
    }

    void curveBandIsThePensWidth()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, step);
        QFETCH(QPoint, first);
        const TPoint Corners[] = {{50, 100}, {300, 100}, {300, 200}, {50, 200}};
        // The corners are written before PaintAt paints them; init puts the start points back for
        // the next row.
        std::copy(std::begin(Corners), std::end(Corners), CurvePoints);
        const QImage Image = PaintAt(0.0f);
        QList<QPoint> Band;
        // The 21 steps go 10 pixels to either side of the line. Collecting the positions instead
        // of counting them also catches a band that is shifted or has a gap.
        for (int I = 0; I <= 20; ++I)
            if (Image.pixel(from + I * step) == Red)
                Band << from + I * step;
        QList<QPoint> Expected;
        for (int I = 0; I < 5; ++I)
            Expected << first + I * step;
        QCOMPARE(Band, Expected);
    }

    // Points beyond the panel's edges are cut off there; nothing else changes.
    void pointsOutsideThePanel()
    {
        // This handle starts at column PanelWidth - 3, so three of its columns remain visible. The
        // next one, at (-3, -4), reaches column 2 and row 1 and so covers the pixel (0, 0).
        CurvePoints[1] = {PanelWidth + 2, 150};
        CurvePoints[3] = {-3, -4};
        const QImage Image = PaintAt(0.5f);
        for (int Y = 0; Y < PanelHeight; ++Y)
            for (int X = 0; X < PanelWidth; ++X) {
                const QRgb Pixel = Image.pixel(X, Y);
                QVERIFY(Pixel == White || Pixel == Red || Pixel == Black);
            }
        QCOMPARE(Image.pixel(PanelWidth - 1, 150), Black);
        QCOMPARE(Image.pixel(0, 0), Black);
        // This pixel belongs to the handle of a point that was not moved, which has to be painted
        // as before.
        QCOMPARE(Image.pixel(150, 50), Black);
    }

    // A call that fails draws nothing and says so; the calls after it go on.
    void drawingCallsReportFailures()
    {
        QImage Image(20, 20, QImage::Format_ARGB32);
        Image.fill(White);
        TImageContext DC(Image);
        GpGraphics* Graphics = nullptr;
        // A failed create must leave the pointer null, so that a caller can tell it from a usable
        // object.
        QCOMPARE(GdipCreateFromHDC(nullptr, &Graphics), InvalidParameter);
        QVERIFY(!Graphics);
        QCOMPARE(GdipGraphicsClear(nullptr, 0xFF000000), InvalidParameter);
        QCOMPARE(GdipDrawRectangleI(nullptr, nullptr, 1, 1, 4, 4), InvalidParameter);
        GpPen* Pen = nullptr;
        QCOMPARE(GdipCreatePen1(0xFF000000, 1.0f, GpUnit(7), &Pen), InvalidParameter);
        QVERIFY(!Pen);
        GpPath* Path = nullptr;
        QCOMPARE(GdipCreatePath(FillModeAlternate, &Path), Ok);
        // Two points are too few for a closed curve. The path stays valid after the refusal and
        // can still be deleted.
        QCOMPARE(GdipAddPathClosedCurve2I(Path, CurvePoints, 2, 0.5f), InvalidParameter);
        QCOMPARE(GdipDeletePath(Path), Ok);

        // The earlier failures must not affect this: the same variable now receives a working
        // graphics object.
        QCOMPARE(GdipCreateFromHDC(DC.Handle(), &Graphics), Ok);
        GpSolidFill* Brush = nullptr;
        QCOMPARE(GdipCreateSolidFill(0xFF000000, &Brush), Ok);
        QCOMPARE(GdipFillRectangleI(Graphics, Brush, 2, 3, 4, 5), Ok);
        QCOMPARE(GdipDeleteBrush(Brush), Ok);
        QCOMPARE(GdipDeleteGraphics(Graphics), Ok);
        DC.Finish();
        // Integer rectangles are exact: 4 × 5 pixels from (2, 3).
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 20; ++X)
                QCOMPARE(Image.pixel(X, Y) == Black, X >= 2 && X < 6 && Y >= 3 && Y < 8);
    }

    // A filled integer rectangle covers exactly its pixels on the device, wherever in the 32-bit range it
    // lies.
    void filledRectanglesAnywhere_data()
    {
        // Plain numbers are used because QRect stores its right and bottom edges as ints, and some
        // of these rectangles end outside that range.
        QTest::addColumn<QList<int>>("rect"); // x, y, width, height
        QTest::addColumn<QRect>("filled");
        constexpr int Max = std::numeric_limits<int32_t>::max();
        constexpr int Min = std::numeric_limits<int32_t>::min();
        QTest::newRow("inside") << QList<int>{2, 3, 4, 5} << QRect(2, 3, 4, 5);
        QTest::newRow("over the top-left corner") << QList<int>{-5, -5, 10, 10} << QRect(0, 0, 5, 5);
        // The right edge would be Max + 8, which does not fit in 32 bits; the fill must neither
        // wrap around nor paint anything.
        QTest::newRow("past the largest edge") << QList<int>{Max - 2, 0, 10, 10} << QRect();
        // Min + Max is -1, so the rectangle ends just before the device's first column and row.
        QTest::newRow("from the smallest, ending left of the device")
            << QList<int>{Min, Min, Max, Max} << QRect();
        // Only columns 0 to 19 of the device are covered, in rows 2 to 4.
        QTest::newRow("as wide as can be") << QList<int>{-10, 2, Max, 3} << QRect(0, 2, 20, 3);
        // A negative size fills nothing, whereas an outline accepts one and runs back from its
        // start point.
        QTest::newRow("negative size") << QList<int>{10, 10, -4, -4} << QRect();
    }

    void filledRectanglesAnywhere()
    {
        QFETCH(QList<int>, rect);
        QFETCH(QRect, filled);
        QImage Image(20, 20, QImage::Format_ARGB32);
        Image.fill(White);
        TImageContext DC(Image);
        GpGraphics* Graphics = nullptr;
        GpSolidFill* Brush = nullptr;
        QCOMPARE(GdipCreateFromHDC(DC.Handle(), &Graphics), Ok);
        QCOMPARE(GdipCreateSolidFill(0xFF000000, &Brush), Ok);
        // The call reports Ok even when no pixel of the rectangle lies on the device.
        QCOMPARE(GdipFillRectangleI(Graphics, Brush, rect[0], rect[1], rect[2], rect[3]), Ok);
        GdipDeleteBrush(Brush);
        GdipDeleteGraphics(Graphics);
        DC.Finish();
        // Every pixel is checked both ways. A default QRect contains no pixel, so those rows
        // expect an untouched white image.
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 20; ++X)
                QCOMPARE(Image.pixel(X, Y) == Black, filled.contains(X, Y));
    }

    void drawingNeedsTheLibraryStarted()
    {
        // The platform has started it once; a second start and its shutdown leave it running.
        ULONG_PTR Token = 0;
        const GdiplusStartupInput Input;
        QCOMPARE(GdiplusStartup(&Token, &Input), Ok);
        GdiplusShutdown(Token);
        // Creating a pen after the shutdown shows that only the second start was undone.
        GpPen* Pen = nullptr;
        QCOMPARE(GdipCreatePen1(0xFF000000, 1.0f, UnitWorld, &Pen), Ok);
        QCOMPARE(GdipDeletePen(Pen), Ok);
        GdiplusStartupInput Wrong;
        // Any version but the accepted default must be refused; this start fails, so no shutdown
        // follows it.
        Wrong.GdiplusVersion = 2;
        QCOMPARE(GdiplusStartup(&Token, &Wrong), UnsupportedGdiplusVersion);
    }
};

CLOSED_CURVE_TEST_MAIN(TestPainting)
#include "tst_painting.moc"
