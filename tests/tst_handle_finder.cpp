// The reading of handles from a picture, which the end-to-end suites and the soak trust to tell a point
// inside the panel from a lost one.

#include "e2e/HandleFinder.h"

#include <QTest>
#include <algorithm>

using HandleFinder::TSpot;

// Qt Test moves column values through its meta-type system, so the vector has to be known there
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::vector<TSpot>)

namespace {

constexpr int Width = 120, Height = 90;

// Black pixels as the panel paints them: an 11 × 11 square on each point, cut at the edges; Extra adds
// single pixels.
HandleFinder::TBlackPixels HandlesPicture(const std::vector<TSpot>& Points,
                                          const std::vector<TSpot>& Extra = {})
{
    // A point blackens pixels up to 5 away on each axis, even when the point itself lies outside:
    // one at X = -1 still covers columns 0 to 4, one at X = -6 ends at column -1 and leaves no
    // trace.
    return HandleFinder::TBlackPixels(Width, Height, [&](int X, int Y) {
        for (TSpot P : Points)
            if (std::abs(X - P.X) <= 5 && std::abs(Y - P.Y) <= 5)
                return true;
        return std::find(Extra.begin(), Extra.end(), TSpot{X, Y}) != Extra.end();
    });
}

std::vector<TSpot> Sorted(std::vector<TSpot> Spots)
{
    // Rows come first, then columns, so {0, 40}, {60, 0}, {3, 3} become {60, 0}, {3, 3}, {0, 40}.
    // Sorting both sides keeps the comparison free of the order in which the squares were found.
    std::sort(Spots.begin(), Spots.end(),
              [](TSpot A, TSpot B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    return Spots;
}

} // namespace

// Both tests paint a picture from known points, read it back and compare the reading with the
// row's expectation. One covers points inside the picture, the other points outside it, stray
// pixels and too many handles.
class TestHandleFinder : public QObject
{
    Q_OBJECT

private slots:
    void handlesInsideThePanel_data()
    {
        QTest::addColumn<std::vector<TSpot>>("points");
        QTest::addColumn<std::vector<TSpot>>("squares");
        const std::vector<TSpot> Apart{{20, 20}, {60, 20}, {20, 60}, {100, 70}};
        QTest::newRow("four apart") << Apart << Apart;
        // The squares share columns 31 to 35 and rows 28 to 35, yet both centres have to come
        // back.
        QTest::newRow("two overlapping")
            << std::vector<TSpot>{{30, 30}, {36, 33}} << std::vector<TSpot>{{30, 30}, {36, 33}};
        // Two equal points paint the same pixels, so only one square can be read.
        QTest::newRow("two on one spot")
            << std::vector<TSpot>{{30, 30}, {30, 30}} << std::vector<TSpot>{{30, 30}};
        QTest::newRow("in the corners")
            << std::vector<TSpot>{{0, 0}, {Width - 1, Height - 1}, {Width - 1, 0}, {0, Height - 1}}
            << std::vector<TSpot>{{0, 0}, {Width - 1, 0}, {0, Height - 1}, {Width - 1, Height - 1}};
        QTest::newRow("on the edges")
            << std::vector<TSpot>{{0, 40}, {60, 0}, {3, 3}} << std::vector<TSpot>{{60, 0}, {3, 3}, {0, 40}};
        // Centres 11 apart make the squares touch without a gap: columns 15 to 25, 26 to 36 and 37
        // to 47 form one solid bar.
        QTest::newRow("three in a row, one square apart") << std::vector<TSpot>{{20, 40}, {31, 40}, {42, 40}}
                                                          << std::vector<TSpot>{{20, 40}, {31, 40}, {42, 40}};
        QTest::newRow("none") << std::vector<TSpot>{} << std::vector<TSpot>{};
    }

    void handlesInsideThePanel()
    {
        QFETCH(std::vector<TSpot>, points);
        QFETCH(std::vector<TSpot>, squares);
        const HandleFinder::TReading Reading = HandleFinder::Read(HandlesPicture(points));
        QVERIFY(Reading.Unexplained.empty());
        // Squares is an optional; a failed check returns here, before the dereference below.
        QVERIFY(Reading.Squares);
        QCOMPARE(Sorted(*Reading.Squares), Sorted(squares));
    }

    // A point just outside shows a cut square that no square centred inside explains; a point farther
    // out shows nothing, and fewer squares remain.
    void pointsOutsideThePanel_data()
    {
        QTest::addColumn<std::vector<TSpot>>("points");
        QTest::addColumn<std::vector<TSpot>>("extra");
        QTest::addColumn<bool>("unexplained");
        QTest::addColumn<int>("squares");
        // Columns 0 to 4 are black, but a square centred on column 0 would also blacken column 5,
        // so no centre inside fits.
        QTest::newRow("one left of the edge")
            << std::vector<TSpot>{{-1, 40}, {60, 40}} << std::vector<TSpot>{} << true << 0;
        QTest::newRow("one below the bottom")
            << std::vector<TSpot>{{60, Height + 2}} << std::vector<TSpot>{} << true << 0;
        QTest::newRow("one far out") << std::vector<TSpot>{{-6, 40}, {60, 40}, {20, 20}, {90, 70}}
                                     << std::vector<TSpot>{} << false << 3;
        QTest::newRow("a stray black pixel")
            << std::vector<TSpot>{{60, 40}} << std::vector<TSpot>{{10, 80}} << true << 0;
        // Here -1 means that Squares holds no value, although every black pixel is explained.
        QTest::newRow("five handles") << std::vector<TSpot>{{10, 10}, {40, 10}, {70, 10}, {100, 10}, {10, 50}}
                                      << std::vector<TSpot>{} << false << -1;
    }

    void pointsOutsideThePanel()
    {
        QFETCH(std::vector<TSpot>, points);
        QFETCH(std::vector<TSpot>, extra);
        QFETCH(bool, unexplained);
        QFETCH(int, squares);
        const HandleFinder::TReading Reading = HandleFinder::Read(HandlesPicture(points, extra));
        QCOMPARE(!Reading.Unexplained.empty(), unexplained);
        // The squares column is only a filler in rows with unexplained pixels and is not compared.
        if (unexplained)
            return;
        QCOMPARE(Reading.Squares.has_value(), squares >= 0);
        if (squares >= 0)
            QCOMPARE(int(Reading.Squares->size()), squares);
    }
};

QTEST_APPLESS_MAIN(TestHandleFinder)
#include "tst_handle_finder.moc"
