// The curve panel's data: its start state, the tension writer and the handles' hit rectangles.

#include "Support.h"
#include "TestMain.h"
#include "curve/Handles.h"

#include <limits>

using namespace Support;

// Checks the values behind the curve panel rather than its picture: the four shared curve points,
// the tension with the repaints its writes cause, and the rectangles worked out around a point.
// The points are global, so they are put back before each test. The tension tests need a shown
// panel and a running event loop, while the rectangle tests call plain functions with numbers
// chosen at the edges of the 32-bit range.
Q_DECLARE_METATYPE(QList<float>)

class TestCurveModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row too, not just once per test. hitRectangle counts on it, as its
    // numbers hold for the first point at (150, 50).
    void init() { ResetCurvePoints(); }

    void startState()
    {
        TCountingPanel Panel(nullptr);
        QCOMPARE(Panel.CurveTension(), 0.5f);
        QCOMPARE(Panel.PointNumber(), -1);
        QCOMPARE(Panel.MoveFlag(), false);
        QCOMPARE(Panel.GrabSize(), 4);
        const TPoint Expected[] = {{150, 50}, {250, 150}, {150, 250}, {50, 150}};
        for (int I = 0; I < CurvePointCount; ++I)
            QCOMPARE(CurvePoints[I], Expected[I]);
    }

    // Each write is followed by the loop running idle once: what the panel then holds, bit for bit, and
    // the paints the write brought. Writes are compared as floats: -0 equals 0, and no number equals none.
    void tensionWrites_data()
    {
        QTest::addColumn<QList<float>>("writes");
        QTest::addColumn<QList<float>>("held");
        QTest::addColumn<QList<int>>("paints");
        constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
        constexpr float Tiny = std::numeric_limits<float>::denorm_min();
        QTest::newRow("the value it holds") << QList<float>{0.5f} << QList<float>{0.5f} << QList<int>{0};
        QTest::newRow("0.29, then again")
            << QList<float>{0.29f, 0.29f} << QList<float>{0.29f, 0.29f} << QList<int>{1, 0};
        QTest::newRow("zero") << QList<float>{0.0f} << QList<float>{0.0f} << QList<int>{1};
        // The two zeros compare equal, so the second write is dropped: the panel keeps the
        // positive zero and nothing is painted.
        QTest::newRow("negative zero where zero is held")
            << QList<float>{0.0f, -0.0f} << QList<float>{0.0f, 0.0f} << QList<int>{1, 0};
        QTest::newRow("negative") << QList<float>{-0.05f} << QList<float>{-0.05f} << QList<int>{1};
        QTest::newRow("above the spin box's range")
            << QList<float>{9.99f} << QList<float>{9.99f} << QList<int>{1};
        // 21474836.47 doesn't fit a float, whose steps are 2 at this size, so the value held is
        // 21474836.
        QTest::newRow("largest the spin box delivers")
            << QList<float>{float(2147483647 / 100.0)} << QList<float>{float(2147483647 / 100.0)}
            << QList<int>{1};
        QTest::newRow("the smallest denormal") << QList<float>{Tiny} << QList<float>{Tiny} << QList<int>{1};
        // NaN differs even from itself, so the second write counts as a change and paints again.
        QTest::newRow("no number, twice")
            << QList<float>{NaN, NaN} << QList<float>{NaN, NaN} << QList<int>{1, 1};
        // 0.5 is the start value, but the write is compared with the 1.2 held at that moment and
        // so paints.
        QTest::newRow("away and back")
            << QList<float>{1.2f, 0.5f} << QList<float>{1.2f, 0.5f} << QList<int>{1, 1};
    }

    void tensionWrites()
    {
        QFETCH(QList<float>, writes);
        QFETCH(QList<float>, held);
        QFETCH(QList<int>, paints);
        THostedPanel Hosted;
        QVERIFY(Hosted.Show());
        for (qsizetype I = 0; I < writes.size(); ++I) {
            Hosted.Panel->SetCurveTension(writes[I]);
            // Bits are compared because == would reject a NaN that was kept correctly and accept a
            // negative zero in place of zero.
            QVERIFY(SameBits(Hosted.Panel->CurveTension(), held[I]));
            QCOMPARE(Hosted.Panel->Paints, 0); // scheduled, not painted at once
            QCoreApplication::processEvents();
            QCOMPARE(Hosted.Panel->Paints, paints[I]);
            // Starts the count afresh, so that the next write is charged with its own paints
            // alone.
            Hosted.Panel->Paints = 0;
        }
    }

    void hitRectangle_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("inside");
        // The first point is (150, 50) and the size 4, which gives a hit rectangle from 145 to 155
        // across and 45 to 55 down. The left and top edges belong to it, the right and bottom ones
        // don't: 154 is inside, 155 is not.
        QTest::newRow("top-left corner") << 145 << 45 << true;
        QTest::newRow("bottom-right corner") << 154 << 54 << true;
        QTest::newRow("centre") << 150 << 50 << true;
        QTest::newRow("right edge") << 155 << 50 << false;
        QTest::newRow("bottom edge") << 150 << 55 << false;
        QTest::newRow("left of the left edge") << 144 << 50 << false;
        QTest::newRow("above the top edge") << 150 << 44 << false;
    }

    void hitRectangle()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, inside);
        QCOMPARE(PtInRect(HandleHitRect(CurvePoints[0], 4), TPoint{x, y}), inside);
    }

    // A point anywhere in the 32-bit range has its handle: near the limits the edges stop there.
    void handlesNearTheLimits_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QList<int>>("square"); // left, top, right, bottom
        QTest::addColumn<QList<int>>("hit");
        constexpr int Max = std::numeric_limits<int32_t>::max();
        constexpr int Min = std::numeric_limits<int32_t>::min();
        // The drawn square reaches 4 to each side of the point, the hit rectangle one pixel
        // further: 150 gives 146 to 154 and 145 to 155.
        QTest::newRow("start point") << 150 << 50 << QList<int>{146, 46, 154, 54}
                                     << QList<int>{145, 45, 155, 55};
        QTest::newRow("largest") << Max << Max << QList<int>{Max - 4, Max - 4, Max, Max}
                                 << QList<int>{Max - 5, Max - 5, Max, Max};
        QTest::newRow("smallest") << Min << Min << QList<int>{Min, Min, Min + 4, Min + 4}
                                  << QList<int>{Min, Min, Min + 5, Min + 5};
        // Each edge stops by itself: the right one would be Max + 1 and is held at Max, while the
        // left one is still the full distance away, Max - 3 - 4 = Max - 7. Y is far from the
        // limits and stays unchanged.
        QTest::newRow("three from the top")
            << Max - 3 << 0 << QList<int>{Max - 7, -4, Max, 4} << QList<int>{Max - 8, -5, Max, 5};
    }

    void handlesNearTheLimits()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QList<int>, square);
        QFETCH(QList<int>, hit);
        // As lists, all four edges are compared in one step with the expected row.
        auto Edges = [](const TRect& R) { return QList<int>{R.Left, R.Top, R.Right, R.Bottom}; };
        QCOMPARE(Edges(HandleSquare({x, y}, 4)), square);
        QCOMPARE(Edges(HandleHitRect({x, y}, 4)), hit);
    }

    void rectangleSizesSaturate()
    {
        // The true width is 4294967295, twice what 32 signed bits hold, so it is cut to the
        // maximum instead of wrapping to -1.
        const TRect Whole{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
        QCOMPARE(Whole.Width(), std::numeric_limits<int32_t>::max());
        QCOMPARE(Whole.Height(), std::numeric_limits<int32_t>::max());
        // Left and right are swapped, so the difference is -4294967295 and stops at the minimum.
        const TRect Backwards{std::numeric_limits<int32_t>::max(), 0, std::numeric_limits<int32_t>::min(), 0};
        QCOMPARE(Backwards.Width(), std::numeric_limits<int32_t>::min());
    }
};

CLOSED_CURVE_TEST_MAIN(TestCurveModel)
#include "tst_curve_model.moc"
