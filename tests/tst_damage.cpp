// A repaint brings in only what differs from the last paint: the screen, after the last picture and a
// repaint cut to what the display list says changed, holds exactly what a full paint gives, pixel for
// pixel, after every move of random drags (seeded, so that a failure comes back the same) over curves
// of every shape.

#include "Support.h"
#include "TestMain.h"
#include "platform/drawing/DeviceContext.h"
#include "platform/drawing/DisplayList.h"
#include "platform/drawing/StrokeCoverage.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

using namespace Support;

namespace {

// The curve panel, recorded as the window records it for each repaint.
class TRecordedPanel : public TMyPanel
{
public:
    using TMyPanel::TMyPanel;

    void RecordInto(TDisplayList& List, QSize Surface)
    {
        List.Reset(Surface);
        TDeviceContext DC{.Width = Surface.width(), .Height = Surface.height(), .Recording = &List};
        PaintWindow(&DC);
    }
};

// Where the points go: each move picks a point and a place for it.
enum TShape
{
    Spread,       // three points in far corners, the fourth dragged across
    Anywhere,     // points anywhere, so that the curve loops and crosses itself
    NearStraight, // points all but on one line, going back and forth: sharp corners at tension 0
    Coincident,   // points dropped onto each other
    Start         // the points the program starts with, dragged a little
};

struct TMoves
{
    std::mt19937 Random;
    QSize Panel;
    TShape Shape;

    int Coordinate(int Limit) { return std::uniform_int_distribution<int>(0, Limit - 1)(Random); }
    int Near(int Value, int By, int Limit)
    {
        return std::clamp(Value + std::uniform_int_distribution<int>(-By, By)(Random), 0, Limit - 1);
    }
    TPoint AnyPoint() { return {Coordinate(Panel.width()), Coordinate(Panel.height())}; }
    TPoint OnTheLine()
    {
        const int X = Coordinate(Panel.width());
        return {X, std::clamp(Panel.height() / 2 + (X % 3) - 1, 0, Panel.height() - 1)};
    }

    void Begin(TPoint* Points)
    {
        const int W = Panel.width(), H = Panel.height();
        switch (Shape) {
        case Spread: {
            const TPoint Corners[] = {{Near(W / 20, W / 40, W), Near(H / 20, H / 40, H)},
                                      {Near(W * 19 / 20, W / 40, W), Near(H / 20, H / 40, H)},
                                      {Near(W * 19 / 20, W / 40, W), Near(H * 19 / 20, H / 40, H)},
                                      {Near(W / 20, W / 40, W), Near(H * 19 / 20, H / 40, H)}};
            std::copy(std::begin(Corners), std::end(Corners), Points);
            break;
        }
        case NearStraight:
            for (int I = 0; I < CurvePointCount; ++I)
                Points[I] = OnTheLine();
            break;
        case Start:
            std::copy(std::begin(CurveStartPoints), std::end(CurveStartPoints), Points);
            break;
        default:
            for (int I = 0; I < CurvePointCount; ++I)
                Points[I] = AnyPoint();
        }
    }

    // Mostly small steps, as a hand drags, and now and then a jump.
    void Move(TPoint* Points)
    {
        const int Held = Shape == Spread || Shape == Start ? 0 : Coordinate(CurvePointCount);
        TPoint& P = Points[Held];
        const bool Jump = Coordinate(8) == 0;
        switch (Shape) {
        case NearStraight:
            P = Jump ? OnTheLine() : TPoint{Near(P.X, 3, Panel.width()), P.Y};
            break;
        case Coincident:
            P = Points[(Held + 1 + Coordinate(CurvePointCount - 1)) % CurvePointCount];
            if (Jump)
                P = AnyPoint();
            break;
        default:
            P = Jump ? AnyPoint() : TPoint{Near(P.X, 3, Panel.width()), Near(P.Y, 3, Panel.height())};
        }
    }
};

QString FirstDifference(const QImage& Shown, const QImage& Full)
{
    for (int Y = 0; Y < Full.height(); ++Y) {
        const QRgb* A = reinterpret_cast<const QRgb*>(Shown.constScanLine(Y));
        const QRgb* B = reinterpret_cast<const QRgb*>(Full.constScanLine(Y));
        if (std::memcmp(A, B, size_t(Full.width()) * sizeof(QRgb)) == 0)
            continue;
        for (int X = 0; X < Full.width(); ++X)
            if (A[X] != B[X])
                return QString("at (%1, %2): %3 where a full paint has %4")
                    .arg(X)
                    .arg(Y)
                    .arg(A[X], 8, 16)
                    .arg(B[X], 8, 16);
    }
    return {};
}

QString Where(const TPoint* Points, float Tension)
{
    QString Text = QString("tension %1, points").arg(double(Tension));
    for (int I = 0; I < CurvePointCount; ++I)
        Text += QString(" (%1, %2)").arg(Points[I].X).arg(Points[I].Y);
    return Text;
}

// A paint of a stroke through four points spread over the panel, under a filled square where the
// first point is, as the panel paints its curve and a handle, but with any colour and pen.
struct TStrokePaint
{
    ARGB Color;
    float PenWidth;
    float Tension;
    TPoint First;

    void RecordInto(TDisplayList& List, QSize Panel) const
    {
        const int W = Panel.width(), H = Panel.height();
        const TPoint Points[CurvePointCount] = {First, {W - 60, 60}, {W - 60, H - 60}, {60, H - 60}};
        const std::vector<TFigure> Figures{ClosedCardinalSegments(Points, CurvePointCount, Tension)};
        List.Reset(Panel);
        List.Add({.Kind = TDrawingCall::Clear, .Color = 0xFFFFFFFF});
        List.AddStroke(Color, PenWidth, Figures);
        List.Add({.Kind = TDrawingCall::Fill,
                  .Color = 0xFF000000,
                  .X = First.X - 4,
                  .Y = First.Y - 4,
                  .Width = 9,
                  .Height = 9});
    }
};

QImage Painted(const TDisplayList& List, QSize Panel)
{
    QImage Image(Panel, QImage::Format_ARGB32_Premultiplied);
    Image.fill(0xFF00FF00);
    QPainter Painter(&Image);
    List.Draw(Painter);
    return Image;
}

} // namespace

Q_DECLARE_METATYPE(TShape)
Q_DECLARE_METATYPE(TStrokePaint)

class TestDamage : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetCurvePoints(); }
    void cleanup() { ResetCurvePoints(); }

    void everyFrameIsAFullPaint_data()
    {
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<TShape>("shape");
        QTest::addColumn<QList<float>>("tensions"); // taken in turn, a few moves each
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("restAfter"); // the move after which the painting rests, if any
        const float Huge = float(2147483647 / 100.0);
        const QSize Default(354, 292), Large(3840, 2160), Largest(7680, 4320);
        const QList<float> Usual{0.5f, 0.0f, 2.5f, -1.0f};

        QTest::newRow("the start shape, 354 x 292") << Default << Start << QList<float>{0.5f} << 60 << 1 << 0;
        QTest::newRow("the start shape, every tension")
            << Default << Start << QList<float>{0.5f, 0.0f, 2.5f, -0.5f, Huge, 1e30f} << 60 << 2 << 0;
        QTest::newRow("the start shape, 3840 x 2160: small boxes against a large panel")
            << Large << Start << Usual << 40 << 12 << 0;
        QTest::newRow("spread over 3840 x 2160") << Large << Spread << Usual << 40 << 3 << 0;
        QTest::newRow("spread over 3840 x 2160, huge tensions")
            << Large << Spread << QList<float>{Huge, 0.5f, -Huge, 50.0f} << 24 << 4 << 0;
        QTest::newRow("spread over 7680 x 4320")
            << Largest << Spread << QList<float>{0.5f, 0.0f} << 10 << 5 << 0;
        QTest::newRow("loops and crossings")
            << Default << Anywhere << QList<float>{2.5f, 0.5f, -2.5f} << 90 << 6 << 0;
        QTest::newRow("loops and crossings, 3840 x 2160") << Large << Anywhere << Usual << 24 << 7 << 0;
        QTest::newRow("near-straight, sharp corners") << Default << NearStraight << Usual << 90 << 8 << 0;
        QTest::newRow("near-straight, 3840 x 2160")
            << Large << NearStraight << QList<float>{0.0f, 0.5f} << 24 << 9 << 0;
        QTest::newRow("coincident points") << Default << Coincident << Usual << 90 << 10 << 0;
        QTest::newRow("coincident points, 3840 x 2160")
            << Large << Coincident << QList<float>{0.0f, 2.5f} << 20 << 11 << 0;
        // The memory the strokes' pixels are found in goes back to the system while the drag rests,
        // and the drag goes on from there.
        QTest::newRow("spread over 3840 x 2160, resting mid-drag")
            << Large << Spread << Usual << 30 << 13 << 12;
        QTest::newRow("spread over 7680 x 4320, resting mid-drag")
            << Largest << Spread << QList<float>{0.5f} << 8 << 14 << 3;
    }

    void everyFrameIsAFullPaint()
    {
        QFETCH(QSize, panel);
        QFETCH(TShape, shape);
        QFETCH(QList<float>, tensions);
        QFETCH(int, moves);
        QFETCH(int, seed);
        QFETCH(int, restAfter);
        TRecordedPanel Panel(nullptr);
        TMoves Moves{std::mt19937(unsigned(seed)), panel, shape};
        Moves.Begin(CurvePoints);
        TDisplayList Last(panel), Now(panel), Reference(panel);
        Panel.SetCurveTension(tensions.front());
        Panel.RecordInto(Last, panel);
        QImage Shown(panel, QImage::Format_ARGB32_Premultiplied),
            Full(panel, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter Painter(&Shown);
            Last.Draw(Painter);
        }
        qint64 Repainted = 0;
        for (int Move = 1; Move <= moves; ++Move) {
            const float Tension = tensions[qsizetype(Move * tensions.size() / (moves + 1))];
            Panel.SetCurveTension(Tension);
            Moves.Move(CurvePoints);
            Panel.RecordInto(Now, panel);
            // The painting is clipped to the fine region, what goes to the screen is the coarse one.
            const TDisplayList::TChanges Changes = Now.ChangesSince(Last);
            QVERIFY2((Changes.Fine - Changes.Coarse).isEmpty(),
                     qPrintable(QString("move %1: the coarse region leaves out some of the fine").arg(Move)));
            QVERIFY(Changes.Coarse.rectCount() <= 16);
            const QRegion& Changed = Changes.Fine;
            {
                QPainter Painter(&Shown);
                Painter.setClipRegion(Changed);
                Now.Draw(Painter);
            }
            // The full paint from a list of its own, which no comparison has looked at: every call drawn
            // afresh, whatever the repainted list keeps from its comparison.
            Panel.RecordInto(Reference, panel);
            Full.fill(0xFF00FF00);
            {
                QPainter Painter(&Full);
                Reference.Draw(Painter);
            }
            const QString Difference = FirstDifference(Shown, Full);
            QVERIFY2(
                Difference.isEmpty(),
                qPrintable(
                    QString("move %1 (%2): %3").arg(Move).arg(Where(CurvePoints, Tension)).arg(Difference)));
            for (const QRect& R : Changed)
                Repainted += qint64(R.width()) * R.height();
            std::swap(Now, Last);
            if (Move == restAfter) {
                QVERIFY(!CoverageMemoryGivenBack());
                QTRY_VERIFY_WITH_TIMEOUT(CoverageMemoryGivenBack(), 5000);
            }
        }
        // A repaint that always took the whole panel would pass the comparison and miss the point.
        QVERIFY2(Repainted < qint64(moves) * panel.width() * panel.height() / 2,
                 qPrintable(QString("%1 pixels repainted a move").arg(Repainted / moves)));
    }

    // Changes the panel's drag never makes, each of which changes where and how a stroke's pixels go.
    void everyStrokeChangeIsRepainted_data()
    {
        QTest::addColumn<TStrokePaint>("last");
        QTest::addColumn<TStrokePaint>("now");
        const ARGB Red = 0xFFFF0000, Blue = 0xFF0000FF;
        const TPoint At{300, 200}, Moved{301, 203};
        QTest::newRow("a wider pen") << TStrokePaint{Red, 5, 0.5f, At} << TStrokePaint{Red, 9, 0.5f, At};
        QTest::newRow("a hairline") << TStrokePaint{Red, 5, 0.5f, At} << TStrokePaint{Red, 1, 0.5f, At};
        QTest::newRow("another colour") << TStrokePaint{Red, 5, 0.5f, At} << TStrokePaint{Blue, 5, 0.5f, At};
        QTest::newRow("another colour, moved")
            << TStrokePaint{Red, 5, 0.5f, At} << TStrokePaint{Blue, 5, 0.5f, Moved};
        QTest::newRow("translucent, moved")
            << TStrokePaint{0x80FF0000, 5, 0.5f, At} << TStrokePaint{0x80FF0000, 5, 0.5f, Moved};
        QTest::newRow("invisible, then opaque")
            << TStrokePaint{0x00FF0000, 5, 0.5f, At} << TStrokePaint{Red, 5, 0.5f, At};
        QTest::newRow("another tension") << TStrokePaint{Red, 5, 0.5f, At} << TStrokePaint{Red, 5, 2.5f, At};
        QTest::newRow("a pen that is no number")
            << TStrokePaint{Red, 5, 0.5f, At} << TStrokePaint{Red, std::nanf(""), 0.5f, At};
    }

    // After the comparison, the repainted list is drawn within the region it gave and, as an expose
    // would, within the whole panel: both as a list drawn afresh.
    void everyStrokeChangeIsRepainted()
    {
        QFETCH(TStrokePaint, last);
        QFETCH(TStrokePaint, now);
        CheckRepaint(QSize(3840, 2160), last, now);
    }

    // The window made smaller and larger between drags: each size's moves are repainted as at any other.
    void everySizeIsRepainted()
    {
        for (const QSize Panel : {QSize(1200, 900), QSize(3840, 2160), QSize(1000, 700), QSize(7680, 4320)}) {
            CheckRepaint(Panel, TStrokePaint{0xFFFF0000, 5, 0.5f, {300, 200}},
                         TStrokePaint{0xFFFF0000, 5, 0.5f, {302, 201}});
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QString("at %1 x %2").arg(Panel.width()).arg(Panel.height())));
        }
    }

    // On a device of two pixels to each of the panel's, the stroker draws finer than the pixels a
    // comparison found: the repaint strokes there rather than filling them.
    void aScaledDeviceIsRepaintedAsStroked()
    {
        const QSize Panel(400, 300);
        TDisplayList Last(Panel), Now(Panel), Reference(Panel);
        const TStrokePaint Before{0xFFFF0000, 5, 0.5f, {150, 50}}, After{0xFFFF0000, 5, 0.5f, {151, 53}};
        Before.RecordInto(Last, Panel);
        After.RecordInto(Now, Panel);
        After.RecordInto(Reference, Panel);
        const auto Scaled = [&](const TDisplayList& List, const QRegion& Clip) {
            QImage Image(Panel * 2, QImage::Format_ARGB32_Premultiplied);
            Image.setDevicePixelRatio(2);
            Image.fill(0xFF00FF00);
            QPainter Painter(&Image);
            Painter.setClipRegion(Clip);
            List.Draw(Painter);
            return Image;
        };
        const TDisplayList::TChanges Changes = Now.ChangesSince(Last);
        const QRegion Whole(0, 0, Panel.width(), Panel.height());
        const QString Difference = FirstDifference(Scaled(Now, Whole), Scaled(Reference, Whole));
        QVERIFY2(Difference.isEmpty(), qPrintable(Difference));
        QVERIFY(!Changes.Fine.isEmpty());
    }

private:
    void CheckRepaint(QSize Panel, const TStrokePaint& last, const TStrokePaint& now)
    {
        TDisplayList Last(Panel), Now(Panel), Reference(Panel);
        last.RecordInto(Last, Panel);
        now.RecordInto(Now, Panel);
        now.RecordInto(Reference, Panel);
        QImage Shown = Painted(Last, Panel);
        const QImage Full = Painted(Reference, Panel);
        const TDisplayList::TChanges Changes = Now.ChangesSince(Last);
        {
            QPainter Painter(&Shown);
            Painter.setClipRegion(Changes.Fine);
            Now.Draw(Painter);
        }
        QString Difference = FirstDifference(Shown, Full);
        QVERIFY2(Difference.isEmpty(), qPrintable("repainted: " + Difference));
        {
            QPainter Painter(&Shown);
            Painter.setClipRegion(QRegion(0, 0, Panel.width(), Panel.height()));
            Now.Draw(Painter);
        }
        Difference = FirstDifference(Shown, Full);
        QVERIFY2(Difference.isEmpty(), qPrintable("exposed: " + Difference));
    }
};

CLOSED_CURVE_TEST_MAIN(TestDamage)
#include "tst_damage.moc"
