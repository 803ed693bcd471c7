// The layer's pointer confinement on a real X server, in the suite's own process: the pointer is held
// to exactly the rectangle passed to ClipCursor, whatever it is (as far as it lies in the window), and
// that rectangle keeps its place on the control when the control's window moves. Another client (xdotool)
// moves the pointer, as a user's mouse would.

#include "Support.h"
#include "TestMain.h"
#include "e2e/Desktop.h"
#include "platform/pointer/Pointer.h"

using namespace Support;

namespace {

QPoint MoveMouse(QPoint To)
{
    return Desktop::MoveMouseTo(To);
}

QRect RectOf(const TRect& R)
{
    return QRect(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1));
}

} // namespace

class TestPointer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ClipCursor(nullptr); }

    void theRectanglePassedIsTheOneHeld_data()
    {
        QTest::addColumn<QMargins>("grown"); // the rectangle passed, from the panel's own
        QTest::newRow("the panel's own") << QMargins();
        QTest::newRow("one pixel wider") << QMargins(0, 0, 1, 0);
        QTest::newRow("ten pixels smaller each way") << QMargins(-10, -10, -10, -10);
        QTest::newRow("off the panel's middle") << QMargins(-30, -20, -5, -40);
    }

    void theRectanglePassedIsTheOneHeld()
    {
        QFETCH(QMargins, grown);
        THostedPanel Hosted;
        QVERIFY(Hosted.Show());
        TRect Rect;
        QVERIFY(GetWindowRect(Hosted.Panel, &Rect));
        const QRect Panel = RectOf(Rect);
        const QRect Held = Panel.marginsAdded(grown);
        Rect = {Held.left(), Held.top(), Held.right() + 1, Held.bottom() + 1};
        QVERIFY(ClipCursor(&Rect));
        QCOMPARE(MoveMouse({0, 0}), Held.topLeft());
        QCOMPARE(MoveMouse({5000, 5000}), Held.bottomRight());

        // The window moves: the rectangle keeps its place on the panel.
        Hosted.Host->SetLeft(Hosted.Host->Left() + 40);
        Hosted.Host->SetTop(Hosted.Host->Top() + 30);
        const QRect Moved = Held.translated(40, 30);
        QVERIFY(Desktop::WaitFor([&] { return MoveMouse({5000, 5000}) == Moved.bottomRight(); }, 5000));
        QCOMPARE(MoveMouse({0, 0}), Moved.topLeft());

        QVERIFY(ClipCursor(nullptr));
        QCOMPARE(MoveMouse({0, 0}), QPoint(0, 0));
    }

    // A second rectangle while the pointer is held replaces the first: the pointer is held to it alone,
    // and one release frees it.
    void aSecondRectangleReplacesTheFirst()
    {
        THostedPanel Hosted;
        QVERIFY(Hosted.Show());
        TRect Rect;
        QVERIFY(GetWindowRect(Hosted.Panel, &Rect));
        QVERIFY(ClipCursor(&Rect));
        const QRect Smaller = RectOf(Rect).marginsRemoved(QMargins(20, 20, 20, 20));
        const TRect Second{Smaller.left(), Smaller.top(), Smaller.right() + 1, Smaller.bottom() + 1};
        QVERIFY(ClipCursor(&Second));
        QCOMPARE(MoveMouse({0, 0}), Smaller.topLeft());
        QCOMPARE(MoveMouse({5000, 5000}), Smaller.bottomRight());
        QVERIFY(ClipCursor(nullptr));
        QCOMPARE(MoveMouse({0, 0}), QPoint(0, 0));
    }
};

CLOSED_CURVE_TEST_MAIN(TestPointer)
#include "tst_pointer.moc"
