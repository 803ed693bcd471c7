// Dragging a point with the mouse, on the offscreen platform: no real pointer to confine there, so the
// panel keeps a dragged point inside itself. The pointer calls are recorded instead, to see what the
// panel asks of the pointer.

#include "Support.h"
#include "TestMain.h"
#include "fuzz/RecordingPointer.h"
#include "platform/pointer/Pointer.h"

#include <QApplication>
#include <QMouseEvent>

using namespace Support;

namespace {

// Drives a hosted curve panel with scripted mouse input and compares the grabbed index, the drag
// flag and the curve's points with what a row expects. A table row holds a list of steps, Play
// sends them to the panel's widget, and the handlers there write the shared CurvePoints, which
// Points copies out for comparison. Because CurvePoints and the recorded pointer clips outlive a
// single case, init puts both back before the steps run. The later cases send their own events to
// reach what steps cannot express: fractional positions, a resize in mid-drag, paint counts and a
// lost mouse.
struct TMouseStep
{
    enum
    {
        Press,
        Move,
        Release
    } Kind;
    // Read for presses and releases; a move carries Qt::NoButton here and Play does not look at
    // it.
    Qt::MouseButton Button;
    QPoint Position;
};

TMouseStep Press(QPoint P, Qt::MouseButton B = Qt::LeftButton)
{
    return {TMouseStep::Press, B, P};
}
TMouseStep Move(QPoint P)
{
    return {TMouseStep::Move, Qt::NoButton, P};
}
TMouseStep Release(QPoint P, Qt::MouseButton B = Qt::LeftButton)
{
    return {TMouseStep::Release, B, P};
}

} // namespace

// The test tables store their cells through Qt's meta-type system, so the column types are
// declared to it.
Q_DECLARE_METATYPE(QList<TMouseStep>)
Q_DECLARE_METATYPE(QList<QPoint>)
Q_DECLARE_METATYPE(TPoint)

class TestDragging : public QObject
{
    Q_OBJECT

    std::unique_ptr<THostedPanel> Hosted;
    // Usable between init and cleanup, while Hosted holds a panel.
    QWidget* Surface() const { return Hosted->Panel->Widget(); }

    void Play(const QList<TMouseStep>& Steps)
    {
        for (const TMouseStep& Step : Steps) {
            switch (Step.Kind) {
            case TMouseStep::Press:
                QTest::mousePress(Surface(), Step.Button, {}, Step.Position);
                break;
            case TMouseStep::Move:
                QTest::mouseMove(Surface(), Step.Position);
                break;
            case TMouseStep::Release:
                QTest::mouseRelease(Surface(), Step.Button, {}, Step.Position);
                break;
            }
        }
    }

    // Comparing the whole list, not just the dragged point, also catches a move that disturbs a
    // point that should have stayed put.
    QList<QPoint> Points() const
    {
        QList<QPoint> Result;
        for (const TPoint& P : CurvePoints)
            Result << QPoint(P.X, P.Y);
        return Result;
    }

private slots:
    void init()
    {
        ResetCurvePoints();
        Hosted = std::make_unique<THostedPanel>();
        QVERIFY(Hosted->Show());
        // Cleared after the window is up, so that a case finds just the clips its own steps
        // caused.
        RecordingPointer::Clips().clear();
    }

    void cleanup()
    {
        // Let go of every button QTest may still hold, so that the next case starts clean.
        for (Qt::MouseButton B : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::mouseRelease(Surface(), B, {}, QPoint(300, 280));
        // Last, since the releases above still need the panel's widget.
        Hosted.reset();
    }

    // The expected values describe the state after the last step. An index of -1 means that the
    // latest left press hit no handle. The index outlives the drag, so a released point shows its
    // number with the flag false.
    void sequences_data()
    {
        QTest::addColumn<QList<TMouseStep>>("steps");
        QTest::addColumn<int>("pointNumber");
        QTest::addColumn<bool>("moveFlag");
        QTest::addColumn<QList<QPoint>>("points");
        const QList<QPoint> Start{{150, 50}, {250, 150}, {150, 250}, {50, 150}};
        // Copies the start points and replaces one, so a row built with it also states that the
        // other three did not move.
        auto With = [&Start](int Index, QPoint P) {
            QList<QPoint> Points = Start;
            Points[Index] = P;
            return Points;
        };

        // The hit rectangle reaches from 5 pixels before the point to 4 after it. For the point
        // (150, 50) that is x from 145 to 154 and y from 45 to 54, so 155 and 55 already miss.
        QTest::newRow("press at the hit rectangle's top-left corner")
            << QList<TMouseStep>{Press({145, 45})} << 0 << true << Start;
        QTest::newRow("press at its bottom-right corner")
            << QList<TMouseStep>{Press({154, 54})} << 0 << true << Start;
        QTest::newRow("press on its right edge, which is outside")
            << QList<TMouseStep>{Press({155, 50})} << -1 << false << Start;
        QTest::newRow("press on its bottom edge, which is outside")
            << QList<TMouseStep>{Press({150, 55})} << -1 << false << Start;
        QTest::newRow("press just left of it") << QList<TMouseStep>{Press({144, 50})} << -1 << false << Start;
        // The press is 5 pixels off the centre on both axes, yet the point lands exactly on (146,
        // 47): the offset of the grab is not carried along.
        QTest::newRow("first move after a press at a corner puts the centre under the pointer")
            << QList<TMouseStep>{Press({145, 45}), Move({146, 47})} << 0 << true << With(0, {146, 47});
        // The move to (10, 10) comes after the release and must be ignored, while index 1 remains.
        QTest::newRow("moves follow the pointer; the release ends the drag")
            << QList<TMouseStep>{Press({250, 150}), Move({260, 170}), Move({300, 200}), Release({300, 200}),
                                 Move({10, 10})}
            << 1 << false << With(1, {300, 200});
        QTest::newRow("right press on a handle grabs nothing and keeps the last index")
            << QList<TMouseStep>{Press({150, 250}), Release({150, 250}), Press({150, 50}, Qt::RightButton),
                                 Move({100, 100})}
            << 2 << false << Start;
        QTest::newRow("middle press on a handle grabs nothing")
            << QList<TMouseStep>{Press({150, 50}, Qt::MiddleButton), Move({100, 100})} << -1 << false
            << Start;
        // The button that is released need not be the one that began the drag: point 3 stays at
        // (60, 160) and the move to (90, 190) is lost on it.
        QTest::newRow("right release during a left drag ends it")
            << QList<TMouseStep>{Press({50, 150}), Move({60, 160}), Press({60, 160}, Qt::RightButton),
                                 Release({60, 160}, Qt::RightButton), Move({90, 190})}
            << 3 << false << With(3, {60, 160});
        // The first move passes right over point 0's handle; crossing a handle without having
        // pressed on it grabs nothing.
        QTest::newRow("a missed press leaves every point and later moves change nothing")
            << QList<TMouseStep>{Press({100, 100}), Move({150, 50}), Move({200, 200})} << -1 << false
            << Start;
        QTest::newRow("a missed press after a drag sets the index back to -1")
            << QList<TMouseStep>{Press({150, 50}), Release({150, 50}), Press({100, 100})} << -1 << false
            << Start;
        QTest::newRow("two points on one spot: the lower index is grabbed")
            << QList<TMouseStep>{Press({250, 150}), Move({150, 50}), Release({150, 50}), Press({150, 50})}
            << 0 << true << With(1, {150, 50});
        // Point 0 now lies on point 3 at (50, 150), and (52, 152) is inside both hit rectangles;
        // index 0 wins, whichever point was moved.
        QTest::newRow("and so it is when the higher one was dragged onto the lower")
            << QList<TMouseStep>{Press({150, 50}), Move({50, 150}), Release({50, 150}), Press({52, 152})} << 0
            << true << With(0, {50, 150});
        // The miss sets the index to -1 but leaves the flag up, so a raised flag alone does not
        // mean that a point is held. The move to (120, 120) must write to no point.
        QTest::newRow("a second left press that misses while a point is held: moves change nothing")
            << QList<TMouseStep>{Press({150, 50}), Move({160, 60}), Press({100, 100}), Move({120, 120})} << -1
            << true << With(0, {160, 60});
        // The panel is 354 x 292, so its last pixel is (353, 291). The axes are limited
        // separately: -40 becomes 0 and 500 becomes 291.
        QTest::newRow("no real confinement here: the point stays inside the panel")
            << QList<TMouseStep>{Press({150, 50}), Move({-40, 500})} << 0 << true << With(0, {0, 291});
        QTest::newRow("and on the far side")
            << QList<TMouseStep>{Press({150, 50}), Move({900, -3})} << 0 << true << With(0, {353, 0});
    }

    void sequences()
    {
        QFETCH(QList<TMouseStep>, steps);
        QFETCH(int, pointNumber);
        QFETCH(bool, moveFlag);
        QFETCH(QList<QPoint>, points);
        Play(steps);
        QCOMPARE(Hosted->Panel->PointNumber(), pointNumber);
        QCOMPARE(Hosted->Panel->MoveFlag(), moveFlag);
        QCOMPARE(Points(), points);
    }

    // An event's position lies in the pixel below it: half a pixel left of the panel is the column left of
    // it. Such a press reaches the panel while another button it took holds the mouse.
    void aPressBesideThePanelDuringAHold_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<TPoint>("point");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<int>("pointNumber");
        // The hit rectangle starts at x = 5 - 5 = 0. Rounded down, -0.5 is column -1 and misses;
        // cut off towards zero it would be column 0 and wrongly hit.
        QTest::newRow("a point whose hit rectangle starts at the panel's edge, half a pixel left of it")
            << 3 << TPoint{5, 150} << QPointF(-0.5, 150.5) << -1;
        QTest::newRow("the same point, half a pixel inside the panel")
            << 3 << TPoint{5, 150} << QPointF(0.5, 150.5) << 3;
        QTest::newRow("half a pixel above the panel") << 0 << TPoint{150, 5} << QPointF(150.5, -0.5) << -1;
        // Here the rectangle starts at -5, outside the panel. -5.5 rounds down to -6 and misses,
        // while -4.5 in the next row gives -5, the first column that hits.
        QTest::newRow("a point at x = 0, half a pixel left of its hit rectangle")
            << 3 << TPoint{0, 150} << QPointF(-5.5, 150) << -1;
        QTest::newRow("a point at x = 0, half a pixel inside its hit rectangle")
            << 3 << TPoint{0, 150} << QPointF(-4.5, 150) << 3;
    }

    void aPressBesideThePanelDuringAHold()
    {
        QFETCH(int, index);
        QFETCH(TPoint, point);
        QFETCH(QPointF, press);
        QFETCH(int, pointNumber);
        CurvePoints[index] = point;
        // The right button grabs no point, so whatever index the left press leaves is its own
        // doing.
        QTest::mousePress(Surface(), Qt::RightButton, {}, QPoint(100, 100));
        // Built by hand because the QTest call takes whole pixels, and the half pixel is what
        // matters here. The button state names both buttons, as it would during the hold.
        QMouseEvent Event(QEvent::MouseButtonPress, press, Surface()->mapToGlobal(press), Qt::LeftButton,
                          Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(), &Event);
        QCOMPARE(Hosted->Panel->PointNumber(), pointNumber);
        QCOMPARE(Hosted->Panel->MoveFlag(), pointNumber != -1);
        QTest::mouseRelease(Surface(), Qt::RightButton, {}, QPoint(100, 100));
    }

    // A held point stays inside the panel as it is at each move, whatever its size was at the press;
    // points left outside by a panel that shrank after their release keep their coordinates.
    void thePanelResizedDuringADrag_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("shrunk, moved beyond its new corner")
            << QSize(120, 100) << QPoint(300, 280) << QPoint(119, 99);
        QTest::newRow("shrunk, moved inside") << QSize(120, 100) << QPoint(60, 40) << QPoint(60, 40);
        QTest::newRow("grown, moved beyond the old corner")
            << QSize(600, 500) << QPoint(500, 450) << QPoint(500, 450);
        QTest::newRow("grown, moved beyond the new corner")
            << QSize(600, 500) << QPoint(900, 900) << QPoint(599, 499);
        // With no width or height the last pixel would be at -1; the expected (0, 0) shows that
        // the lower limit wins over the upper one.
        QTest::newRow("shrunk to nothing") << QSize(0, 0) << QPoint(30, 30) << QPoint(0, 0);
    }

    void thePanelResizedDuringADrag()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, target);
        QFETCH(QPoint, expected);
        // Grabs point 1 at its centre before the size changes, so that the move below is limited
        // by a size the press did not see.
        QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(250, 150));
        Hosted->Panel->SetBounds(Picture::PanelOrigin.x(), Picture::PanelOrigin.y(), size.width(),
                                 size.height());
        QTest::mouseMove(Surface(), target);
        QCOMPARE(Points()[1], expected);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, target);
        QCOMPARE(Points()[2], QPoint(150, 250)); // outside a small panel, and left there
    }

    void aPressAloneChangesNothingAndPaintsNothing()
    {
        QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(150, 50));
        // Gives a paint that was merely queued the chance to arrive, so that the count of 0 means
        // none was asked for.
        QCoreApplication::processEvents();
        QCOMPARE(Hosted->Panel->Paints, 0);
        QCOMPARE(CurvePoints[0], (TPoint{150, 50}));
    }

    // The curve is repainted within each move, before the next event is looked at.
    void eachMovePaintsBeforeItReturns()
    {
        QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(150, 50));
        for (int Step = 1; Step <= 5; ++Step) {
            QTest::mouseMove(Surface(), QPoint(150 + Step, 50 + 2 * Step));
            // An exact count catches a move that paints twice as well as one that puts its paint
            // off.
            QCOMPARE(Hosted->Panel->Paints, Step);
        }
        // The fifth step leaves point 0 at (150 + 5, 50 + 10), so the black handle must be found
        // at (155, 60).
        const QImage Image = Grab(Hosted->Panel);
        QCOMPARE(Image.pixel(155, 60), Black);
    }

    // Losing the mouse without a release ends the drag just as a release does.
    void losingTheMouseEndsTheDrag_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("window hidden") << "hide";
        QTest::newRow("another window activated") << "deactivate";
        QTest::newRow("a move arrives with no button held") << "buttonless move";
    }

    void losingTheMouseEndsTheDrag()
    {
        QFETCH(QString, how);
        QWidget Other;
        QWidget* Window = Hosted->Host->Widget();
        Window->activateWindow();
        // The window has to be active first, or activating the other one would take nothing away
        // from it.
        QVERIFY(QTest::qWaitForWindowActive(Window));
        QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(150, 50));
        QTest::mouseMove(Surface(), QPoint(160, 60));
        QVERIFY(Hosted->Panel->MoveFlag());
        TRect PanelOnScreen;
        GetWindowRect(Hosted->Panel->Handle(), &PanelOnScreen);
        // The press and the move together leave exactly one entry, the panel's rectangle on the
        // screen: the move does not ask for the confinement again.
        QCOMPARE(RecordingPointer::Clips(), std::vector<RecordingPointer::TClip>{PanelOnScreen});

        if (how == "hide") {
            Hosted->Host->SetVisible(false);
        } else if (how == "deactivate") {
            Other.show();
            Other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&Other));
        } else {
            // No button in the event's state tells the panel that the release was missed. Its
            // position (170, 70) must not be taken over, so the point is still expected at (160,
            // 60).
            QMouseEvent Event(QEvent::MouseMove, QPointF(170, 70), Surface()->mapToGlobal(QPointF(170, 70)),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Surface(), &Event);
        }
        QVERIFY(!Hosted->Panel->MoveFlag());
        // As after a release, the index stays at the point last held; just the flag falls.
        QCOMPARE(Hosted->Panel->PointNumber(), 0);
        QCOMPARE(CurvePoints[0], (TPoint{160, 60}));
        // The pointer is free again, as after a release.
        QVERIFY(!RecordingPointer::Clips().empty());
        QVERIFY(!RecordingPointer::Clips().back());

        // Brings the window back for the hidden case. A drag that had merely been suspended would
        // show itself by following this move.
        Hosted->Host->Show();
        QTest::mouseMove(Surface(), QPoint(200, 200));
        QCOMPARE(CurvePoints[0], (TPoint{160, 60}));
    }
};

CLOSED_CURVE_TEST_MAIN(TestDragging)
#include "tst_dragging.moc"
