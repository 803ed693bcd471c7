// What the screen shows after moves, tension changes, resizes and exposes: a repaint touches only what
// can have changed, and the screen still holds exactly the picture a full paint gives.

#include "Support.h"
#include "TestMain.h"
#include "platform/drawing/DrawingCall.h"
#include "platform/forms/WaylandFrameClock.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QScreen>
#include <cmath>
#include <functional>
#include <limits>

using namespace Support;

namespace {

// One thing done to the window; it answers whether the screen must now show a full paint's picture.
using TStep = std::function<bool(THostedPanel&)>;

void Settle()
{
    for (int I = 0; I < 3; ++I)
        QCoreApplication::processEvents();
}

QWidget* Surface(THostedPanel& Hosted)
{
    return Hosted.Panel->Widget();
}

TStep Press(QPoint At)
{
    return [At](THostedPanel& Hosted) {
        QTest::mousePress(Surface(Hosted), Qt::LeftButton, {}, At);
        return true;
    };
}

// Not settled: each move has to be on the screen by the time it returns.
TStep Move(QPoint At)
{
    return [At](THostedPanel& Hosted) {
        QTest::mouseMove(Surface(Hosted), At);
        return true;
    };
}

TStep Release(QPoint At)
{
    return [At](THostedPanel& Hosted) {
        QTest::mouseRelease(Surface(Hosted), Qt::LeftButton, {}, At);
        return true;
    };
}

// A press on From and moves in Steps even steps to To.
QList<TStep> Drag(QPoint From, QPoint To, int Steps)
{
    QList<TStep> Result{Press(From)};
    for (int I = 1; I <= Steps; ++I)
        Result << Move(From + (To - From) * I / Steps);
    return Result;
}

TStep Tension(float Value)
{
    return [Value](THostedPanel& Hosted) {
        Hosted.Panel->SetCurveTension(Value);
        Settle();
        return true;
    };
}

// The window and the panel in it, grown or shrunk as a user would.
TStep Resize(QSize Panel)
{
    return [Panel](THostedPanel& Hosted) {
        Hosted.Host->Widget()->resize(Panel + QSize(10, 45));
        Hosted.Panel->SetBounds(Picture::PanelOrigin.x(), Picture::PanelOrigin.y(), Panel.width(),
                                Panel.height());
        Settle();
        return true;
    };
}

// The toolkit asks for part of the panel to be painted.
TStep Expose(QRect Area)
{
    return [Area](THostedPanel& Hosted) {
        Surface(Hosted)->update(Area);
        Settle();
        return true;
    };
}

TStep HideAndShow()
{
    return [](THostedPanel& Hosted) {
        Hosted.Host->SetVisible(false);
        Hosted.Host->Show();
        const bool Exposed = QTest::qWaitForWindowExposed(Hosted.Host->Widget());
        Settle();
        return Exposed;
    };
}

// A point changed with no paint asked for: the screen is behind until something is painted.
TStep MoveUnseen(int Index, TPoint To)
{
    return [Index, To](THostedPanel&) {
        CurvePoints[Index] = To;
        return false;
    };
}

// The panel painted into an image of its own, which leaves the screen as it is.
TStep GrabOffScreen()
{
    return [](THostedPanel& Hosted) {
        Grab(Hosted.Panel);
        return false;
    };
}

QImage OnScreen(THostedPanel& Hosted)
{
    const QRect Area = Surface(Hosted)->geometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(Hosted.Host->Widget()->winId(), Area.x(), Area.y(), Area.width(), Area.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QString FirstDifference(const QImage& Shown, const QImage& Full)
{
    for (int Y = 0; Y < Full.height(); ++Y)
        for (int X = 0; X < Full.width(); ++X)
            if (Shown.pixel(X, Y) != Full.pixel(X, Y))
                return QString("at (%1, %2): %3 where a full paint has %4")
                    .arg(X)
                    .arg(Y)
                    .arg(Shown.pixel(X, Y), 8, 16)
                    .arg(Full.pixel(X, Y), 8, 16);
    return {};
}

// A closed polygon whose corner at (100, 100) has the given angle, opening to the right: its miter reaches
// out to the left, the further the sharper the corner.
TDrawingCall SharpCorner(double Degrees, float PenWidth)
{
    const double Half = Degrees / 2 * M_PI / 180;
    const int DX = int(std::lround(150 * std::cos(Half))), DY = int(std::lround(150 * std::sin(Half)));
    const TPoint Points[] = {{100, 100}, {100 + DX, 100 - DY}, {100 + DX + 20, 100}, {100 + DX, 100 + DY}};
    return {.Kind = TDrawingCall::Stroke,
            .Color = 0xFFFF0000,
            .PenWidth = PenWidth,
            .Figures = {ClosedCardinalSegments(Points, 4, 0.0f)}};
}

TDrawingCall Outline(int X, int Y, int Width, int Height, float PenWidth)
{
    return {.Kind = TDrawingCall::Outline,
            .Color = 0xFF000000,
            .X = X,
            .Y = Y,
            .Width = Width,
            .Height = Height,
            .PenWidth = PenWidth};
}

// A corner of 2 degrees, its miter cut at the limit, pointing along Degrees (0 to the right, 90 down) from
// Tip, which may lie off the pixel grid.
TDrawingCall CutMiter(TPointD Tip, double Degrees, float PenWidth)
{
    const double Away = (Degrees + 180) * M_PI / 180, Half = M_PI / 180;
    const TPointD Left{Tip.X + 60 * std::cos(Away - Half), Tip.Y + 60 * std::sin(Away - Half)};
    const TPointD Right{Tip.X + 60 * std::cos(Away + Half), Tip.Y + 60 * std::sin(Away + Half)};
    auto Straight = [](TPointD P, TPointD Q) {
        const double DX = (Q.X - P.X) / 3, DY = (Q.Y - P.Y) / 3;
        return TCubicSegment{P, {P.X + DX, P.Y + DY}, {Q.X - DX, Q.Y - DY}, Q};
    };
    return {.Kind = TDrawingCall::Stroke,
            .Color = 0xFFFF0000,
            .PenWidth = PenWidth,
            .Figures = {{Straight(Tip, Left), Straight(Left, Right), Straight(Right, Tip)}}};
}

// The pen's exact outline as Qt's stroker makes it, where the call draws it: through the pixel centres.
QRectF ExactOutline(const TDrawingCall& Call)
{
    QPainterPath Path;
    if (Call.Kind == TDrawingCall::Outline)
        Path.addRect(Call.X, Call.Y, Call.Width, Call.Height);
    for (const TFigure& Figure : Call.Figures) {
        Path.moveTo(Figure.front().P0.X, Figure.front().P0.Y);
        for (const TCubicSegment& S : Figure)
            Path.cubicTo(S.C1.X, S.C1.Y, S.C2.X, S.C2.Y, S.P3.X, S.P3.Y);
        Path.closeSubpath();
    }
    QPainterPathStroker Stroker;
    Stroker.setWidth(Call.PenWidth);
    Stroker.setCapStyle(Qt::FlatCap);
    Stroker.setJoinStyle(Qt::MiterJoin);
    Stroker.setMiterLimit(5);
    return Stroker.createStroke(Path).boundingRect().translated(0.5, 0.5);
}

// Every pixel the box touches.
QRect PixelsTouching(const QRectF& Box)
{
    const int Left = int(std::floor(Box.left())), Top = int(std::floor(Box.top()));
    return QRect(QPoint(Left, Top),
                 QPoint(int(std::ceil(Box.right())) - 1, int(std::ceil(Box.bottom())) - 1));
}

// The smallest rectangle that holds every pixel the call changes on a surface of this size.
QRect ChangedPixels(const TDrawingCall& Call, QSize Size)
{
    QImage Image(Size, QImage::Format_ARGB32);
    Image.fill(0xFF808080);
    {
        QPainter Painter(&Image);
        Draw(Painter, Call, Size);
    }
    QRect Changed;
    for (int Y = 0; Y < Size.height(); ++Y)
        for (int X = 0; X < Size.width(); ++X)
            if (Image.pixel(X, Y) != 0xFF808080)
                Changed |= QRect(X, Y, 1, 1);
    return Changed;
}

QString Text(const QRect& R)
{
    return QString("(%1, %2)-(%3, %4)").arg(R.left()).arg(R.top()).arg(R.right()).arg(R.bottom());
}

} // namespace

Q_DECLARE_METATYPE(QList<TStep>)
Q_DECLARE_METATYPE(TDrawingCall)

class TestRepainting : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetCurvePoints(); }

    void screenShowsAFullPaint_data()
    {
        QTest::addColumn<QList<TStep>>("steps");
        const float NaN = std::numeric_limits<float>::quiet_NaN();
        const float Largest = float(2147483647 / 100.0);

        QTest::newRow("one move") << QList<TStep>{Press({150, 50}), Move({151, 52})};
        QTest::newRow("a drag across the panel and its release")
            << Drag({150, 50}, {300, 260}, 40) + QList<TStep>{Release({300, 260})};
        QTest::newRow("a handle dragged over the others")
            << Drag({50, 150}, {250, 150}, 25) + Drag({250, 150}, {150, 250}, 1);
        QTest::newRow("into the corners, handles half off the panel")
            << QList<TStep>{Press({250, 150}), Move({0, 0}),   Move({353, 0}),
                            Move({353, 291}),  Move({0, 291}), Move({-50, 400})};
        QTest::newRow("one pixel at a time") << Drag({150, 250}, {170, 240}, 20);
        QTest::newRow("straight segments with mitred corners")
            << QList<TStep>{Tension(0)} + Drag({250, 150}, {160, 60}, 12);
        QTest::newRow("a sharp corner, its miter reaching far out")
            << QList<TStep>{Tension(0)} + Drag({250, 150}, {75, 152}, 8) +
                   QList<TStep>{Move({150, 145}), Move({250, 150})};
        QTest::newRow("tension changes between moves")
            << QList<TStep>{Press({150, 50}), Move({170, 40}),  Tension(2.5f), Move({200, 30}),
                            Tension(-1),      Move({210, 100}), Tension(0.5f)};
        QTest::newRow("a curve thrown far beyond the panel")
            << QList<TStep>{Tension(Largest)} + Drag({50, 150}, {80, 100}, 5) +
                   QList<TStep>{Tension(0.5f), Move({90, 90})};
        QTest::newRow("a tension that is no number, then a number again")
            << QList<TStep>{Tension(NaN)} + Drag({150, 50}, {120, 80}, 4) +
                   QList<TStep>{Tension(0.5f), Move({100, 100})};
        QTest::newRow("resized between moves")
            << QList<TStep>{Press({150, 50}),   Move({160, 70}),  Resize({170, 105}), Move({100, 90}),
                            Resize({640, 480}), Move({600, 400}), Resize({354, 292}), Move({20, 20})};
        QTest::newRow("a panel of 3840 x 2160, larger than the desktop")
            << QList<TStep>{Resize({3840, 2160})} + Drag({150, 250}, {3000, 2000}, 6) +
                   QList<TStep>{Tension(2.5f), Move({3839, 2159})};
        QTest::newRow("part of the panel exposed during a drag")
            << QList<TStep>{Press({150, 50}), Move({180, 80}),         Expose({0, 0, 200, 100}),
                            Move({200, 120}), Expose({170, 60, 3, 3}), Move({100, 100})};
        QTest::newRow("hidden and shown again during a drag")
            << QList<TStep>{Press({150, 50}), Move({180, 80}), HideAndShow(), Move({120, 60})};
        QTest::newRow("a point changed unseen, then part of the panel exposed") << QList<TStep>{
            MoveUnseen(2, {300, 40}), Expose({0, 0, 50, 50}), Press({50, 150}), Move({60, 160})};
        QTest::newRow("painted off the screen in between")
            << QList<TStep>{MoveUnseen(0, {20, 270}), GrabOffScreen(), Expose({0, 0, 10, 10})};
    }

    // After every step, the screen shows exactly what a full paint of the panel gives.
    void screenShowsAFullPaint()
    {
        QFETCH(QList<TStep>, steps);
        THostedPanel Hosted;
        QVERIFY(Hosted.Show());
        for (qsizetype I = 0; I < steps.size(); ++I) {
            if (!steps[I](Hosted))
                continue;
            // A window is never larger than the desktop: what lies beyond it is not on the screen.
            const QImage Shown = OnScreen(Hosted);
            QCOMPARE(Shown.size(), (Surface(Hosted)->geometry() & Hosted.Host->Widget()->rect()).size());
            const QString Difference =
                FirstDifference(Shown, Grab(Hosted.Panel).copy(QRect(QPoint(), Shown.size())));
            QVERIFY2(Difference.isEmpty(),
                     qPrintable(QString("after step %1: %2").arg(I + 1).arg(Difference)));
        }
    }

    void callsChangeNothingOutsideTheirRegion_data()
    {
        QTest::addColumn<TDrawingCall>("call");
        const TPoint Start[] = {{150, 50}, {250, 150}, {150, 250}, {50, 150}};
        auto Curve = [&Start](float Tension) {
            return TDrawingCall{.Kind = TDrawingCall::Stroke,
                                .Color = 0xFFFF0000,
                                .PenWidth = 5,
                                .Figures = {ClosedCardinalSegments(Start, 4, Tension)}};
        };
        QTest::newRow("the start curve") << Curve(0.5f);
        QTest::newRow("the curve at tension 2.5") << Curve(2.5f);
        QTest::newRow("the curve at tension -1") << Curve(-1);
        QTest::newRow("a corner of 12 degrees: the whole miter") << SharpCorner(12, 5);
        QTest::newRow("a corner of 11 degrees: the miter cut at its limit") << SharpCorner(11, 5);
        QTest::newRow("a corner of 3 degrees, a wide pen") << SharpCorner(3, 12);
        QTest::newRow("a corner of 11.4 degrees, a thin pen") << SharpCorner(11.4, 2.5);
        QTest::newRow("a handle's outline") << Outline(146, 46, 8, 8, 2.5f);
        QTest::newRow("an outline by the stroker") << Outline(146, 46, 8, 8, 2);
        QTest::newRow("an outline of no width") << Outline(146, 46, 0, 8, 7.5f);
        QTest::newRow("an outline given from its far corner") << Outline(146, 46, -9, -3, 3);
        QTest::newRow("a fill") << TDrawingCall{
            .Kind = TDrawingCall::Fill, .Color = 0xFF0000FF, .X = 3, .Y = 4, .Width = 5, .Height = 6};
    }

    // The rectangle a changed call brings into a repaint holds every pixel the call can change.
    void callsChangeNothingOutsideTheirRegion()
    {
        QFETCH(TDrawingCall, call);
        const QSize Size(400, 300);
        QImage Image(Size, QImage::Format_ARGB32);
        Image.fill(0xFF808080);
        {
            QPainter Painter(&Image);
            Draw(Painter, call, Size);
        }
        const QRect Bounds = TouchedBounds(call, Size);
        int Changed = 0;
        for (int Y = 0; Y < Size.height(); ++Y)
            for (int X = 0; X < Size.width(); ++X) {
                if (Image.pixel(X, Y) == 0xFF808080)
                    continue;
                ++Changed;
                QVERIFY2(Bounds.contains(QPoint(X, Y)),
                         qPrintable(QString("(%1, %2) changed").arg(X).arg(Y)));
            }
        QVERIFY(Changed > 0);
    }

    // A call's bounds are what a repaint brings in for it: too small and a change is missed, too large and
    // a repaint costs more than it changed. They hold what the call changes, and:
    // - a stroke's, every pixel its pen's exact outline touches with one more all round, for a rasteriser
    //   that rounds an edge the other way; no side further than Margin beyond what the call changes;
    // - a call mirrored about a pixel's column or row has bounds mirrored about it: they sit on what is
    //   drawn, through the pixel centres, not half a pixel off.
    void boundsAreTight_data()
    {
        QTest::addColumn<TDrawingCall>("call");
        QTest::addColumn<bool>("stroked");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QPoint>("mirror"); // the column and row the call is mirrored about, or -1
        const TPoint Start[] = {{150, 50}, {250, 150}, {150, 250}, {50, 150}};
        auto Curve = [&Start](float Tension, float PenWidth) {
            return TDrawingCall{.Kind = TDrawingCall::Stroke,
                                .Color = 0xFFFF0000,
                                .PenWidth = PenWidth,
                                .Figures = {ClosedCardinalSegments(Start, 4, Tension)}};
        };
        // A miter at its limit reaches 5 pen widths out, half a pen aside: a stroke's bounds may lie that
        // far beyond its line, and two pixels more for the rounding either way.
        QTest::newRow("the start curve") << Curve(0.5f, 5) << true << 30 << QPoint(150, 150);
        QTest::newRow("the start curve, a pen of 2.5") << Curve(0.5f, 2.5f) << true << 16 << QPoint(150, 150);
        QTest::newRow("a corner of 11 degrees: the miter cut at its limit")
            << SharpCorner(11, 5) << true << 30 << QPoint(-1, 100);
        QTest::newRow("a cut miter a little over a pixel wide, off the grid, pointing right")
            << CutMiter({150.7, 150}, 0, 1.01f) << true << 8 << QPoint(-1, 150);
        QTest::newRow("and pointing down")
            << CutMiter({150, 150.7}, 90, 1.01f) << true << 8 << QPoint(150, -1);
        QTest::newRow("and pointing left, a pen of 1.5")
            << CutMiter({150.2, 150}, 180, 1.5f) << true << 11 << QPoint(-1, 150);
        QTest::newRow("an outline by the stroker")
            << Outline(146, 46, 8, 8, 2) << true << 13 << QPoint(150, 50);
        // Drawn as bands of whole pixels, these are exact.
        QTest::newRow("a handle's outline") << Outline(146, 46, 8, 8, 2.5f) << false << 0 << QPoint(-1, -1);
        QTest::newRow("a fill") << TDrawingCall{.Kind = TDrawingCall::Fill,
                                                .Color = 0xFF0000FF,
                                                .X = 3,
                                                .Y = 4,
                                                .Width = 5,
                                                .Height = 6}
                                << false << 0 << QPoint(-1, -1);
    }

    void boundsAreTight()
    {
        QFETCH(TDrawingCall, call);
        QFETCH(bool, stroked);
        QFETCH(int, margin);
        QFETCH(QPoint, mirror);
        const QSize Size(400, 300);
        const QRect Bounds = TouchedBounds(call, Size);
        const QRect Changed = ChangedPixels(call, Size);
        QVERIFY(!Changed.isEmpty());
        QVERIFY2(Bounds.contains(Changed), qPrintable(Text(Bounds) + " against " + Text(Changed)));
        const int Beyond = std::max({Changed.left() - Bounds.left(), Changed.top() - Bounds.top(),
                                     Bounds.right() - Changed.right(), Bounds.bottom() - Changed.bottom()});
        QVERIFY2(Beyond <= margin, qPrintable(QString("%1 pixels beyond: ").arg(Beyond) + Text(Bounds) +
                                              " against " + Text(Changed)));
        if (stroked) {
            const QRect Outline = PixelsTouching(ExactOutline(call));
            // What the call changes lies inside the pen's outline: the outline is the one drawn.
            QVERIFY2(Outline.contains(Changed), qPrintable(Text(Outline) + " against " + Text(Changed)));
            const QRect Spared = Outline.adjusted(-1, -1, 1, 1);
            QVERIFY2(Bounds.contains(Spared), qPrintable(Text(Bounds) + " against " + Text(Spared)));
        }
        if (mirror.x() >= 0)
            QCOMPARE(mirror.x() - Bounds.left(), Bounds.right() - mirror.x());
        if (mirror.y() >= 0)
            QCOMPARE(mirror.y() - Bounds.top(), Bounds.bottom() - mirror.y());
    }

    // A move paints and sends on what it changed, not the whole panel.
    void aMovePaintsOnlyNearTheCurve()
    {
        THostedPanel Hosted;
        QVERIFY(Hosted.Show());
        Hosted.Panel->SetBounds(Picture::PanelOrigin.x(), Picture::PanelOrigin.y(), 3840, 2160);
        Settle();
        struct TPaintedArea : QObject
        {
            QRegion Painted;
            bool eventFilter(QObject*, QEvent* Event) override
            {
                if (Event->type() == QEvent::Paint)
                    Painted += static_cast<QPaintEvent*>(Event)->region();
                return false;
            }
        } Watch;
        Surface(Hosted)->installEventFilter(&Watch);
        QTest::mousePress(Surface(Hosted), Qt::LeftButton, {}, QPoint(150, 50));
        QTest::mouseMove(Surface(Hosted), QPoint(160, 60));
        const QRect Bounds = Watch.Painted.boundingRect();
        QVERIFY2(QRect(0, 0, 400, 400).contains(Bounds), qPrintable(QString("painted %1,%2 %3x%4")
                                                                        .arg(Bounds.x())
                                                                        .arg(Bounds.y())
                                                                        .arg(Bounds.width())
                                                                        .arg(Bounds.height())));
        QVERIFY(Watch.Painted.contains(QPoint(160, 60)));
        QVERIFY(Watch.Painted.contains(QPoint(150, 50)));
    }

    // On Wayland a paint waits for the latest moment that still reaches the compositor's next frame,
    // reckoned from when the compositor showed the last ones: to begin with 2 ms before it, or a quarter
    // of a frame where that is less. Times in microseconds.
    void frameDeadlines_data()
    {
        QTest::addColumn<int>("Period");
        QTest::addColumn<QList<int>>("Shown");
        QTest::addColumn<int>("Refresh"); // the compositor's refresh with each frame shown; 0: not told
        QTest::addColumn<int>("Now");
        QTest::addColumn<int>("Deadline"); // -1: none, the paint goes at once

        QTest::newRow("no frame shown yet") << 16000 << QList<int>{} << 0 << 0 << -1;
        QTest::newRow("just after a frame") << 16000 << QList<int>{0} << 0 << 1000 << 14000;
        QTest::newRow("right at the deadline, the frame after")
            << 16000 << QList<int>{0} << 0 << 14000 << 30000;
        QTest::newRow("past the deadline, the frame after") << 16000 << QList<int>{0} << 0 << 15000 << 30000;
        QTest::newRow("at 240 Hz") << 4000 << QList<int>{0} << 0 << 100 << 3000;
        QTest::newRow("frames later") << 16000 << QList<int>{0} << 0 << 50000 << 62000;
        QTest::newRow("after a pause the rhythm is unknown") << 16000 << QList<int>{0} << 0 << 64001 << -1;
        QTest::newRow("the period follows the frames")
            << 16000 << QList<int>{0, 20000} << 0 << 21000 << 34500;
        QTest::newRow("a frame with nothing painted is no period")
            << 20000 << QList<int>{0, 40000} << 0 << 41000 << 58000;
        // The screen said 60 Hz, the compositor shows frames at 240 Hz and says so: a quarter of its
        // period before its next frame.
        QTest::newRow("the compositor's refresh is the period")
            << 16667 << QList<int>{0, 4000} << 4000 << 4500 << 7000;
    }

    void frameDeadlines()
    {
        QFETCH(int, Period);
        QFETCH(QList<int>, Shown);
        QFETCH(int, Refresh);
        QFETCH(int, Now);
        QFETCH(int, Deadline);

        using std::chrono::microseconds;
        const TFrameClock::TClock::time_point Start{};
        TFrameClock Clock{microseconds(Period)};
        for (int When : Shown)
            Clock.Shown(Start + microseconds(When), microseconds(Refresh));
        const auto Got = Clock.Deadline(Start + microseconds(Now));
        if (Deadline < 0)
            QVERIFY(!Got);
        else
            QCOMPARE(std::chrono::duration_cast<microseconds>(Got.value() - Start).count(), Deadline);
    }
};

CLOSED_CURVE_TEST_MAIN(TestRepainting)
#include "tst_repainting.moc"
