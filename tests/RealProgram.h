#pragma once
// What the suites that drive the real program share, on X11 and on Wayland alike: its colours, its
// panel's place in the window, waiting for what it shows, and the picture it opens with.

#include "Picture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

namespace RealProgram {

using Picture::Black;
using Picture::PanelOrigin;
using Picture::PanelSize;
using Picture::Red;
using Picture::White;

// The program runs beside the test at its own pace: what it shows is waited for, never assumed.
template <typename Condition> bool WaitFor(Condition Holds, int TimeoutMs = 10000, int StepMs = 50)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Holds()) {
        if (Timer.elapsed() > TimeoutMs)
            return false;
        QTest::qWait(StepMs);
    }
    return true;
}

// The start picture: four whole handles on the white field, the curve between them, and the window's
// face around the panel. A caller checks QTest::currentTestFailed() after it.
inline void CheckStartPicture(const QImage& Panel, const QImage& Window)
{
    QCOMPARE(Panel.size(), PanelSize);
    for (QPoint Handle : {QPoint(150, 50), QPoint(250, 150), QPoint(150, 250), QPoint(50, 150)})
        for (QPoint D : {QPoint(-5, -5), QPoint(0, 0), QPoint(5, 5)})
            QCOMPARE(Panel.pixel(Handle + D), Black);
    // Halfway along the first segment, (212.5, 87.5) by the formula.
    QCOMPARE(Panel.pixel(212, 87), Red);
    QCOMPARE(Panel.pixel(213, 88), Red);
    // The curve's pen is 5 wide: where the first segment runs at about 45 degrees, every column across
    // it holds 5·√2 ≈ 7 red pixels, 6 where the curve bends it.
    for (int X = 207; X <= 217; ++X) {
        int Across = 0;
        for (int Y = 70; Y <= 105; ++Y)
            Across += Panel.pixel(X, Y) == Red;
        QVERIFY2(Across == 6 || Across == 7,
                 qPrintable(QString("%1 red pixels across the curve at x = %2").arg(Across).arg(X)));
    }
    QCOMPARE(Panel.pixel(0, 0), White);
    QCOMPARE(Panel.pixel(353, 291), White);
    QCOMPARE(Panel.pixel(150, 150), White);
    QVERIFY(Window.pixel(2, 2) != White);
}

} // namespace RealProgram
