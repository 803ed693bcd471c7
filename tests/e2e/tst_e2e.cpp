// The real program in a real X server, driven and watched from outside as a user would.

#include "Desktop.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <utility>

using namespace Desktop;

namespace {

void Save(const QImage& Image, const QString& Name)
{
    Image.save(QStringLiteral(CLOSED_CURVE_SCREENSHOTS "/") + Name + QStringLiteral(".png"));
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    // The program under test, and its parts as the cases below name them.
    TProgram App;
    QProcess& Program = App.Process;
    QString& Window = App.Window;
    QRect& Client = App.Client;

    bool Start() { return App.Start(); }
    QRect PanelOnScreen() const { return App.PanelOnScreen(); }
    QImage Panel() const { return App.Panel(); }
    bool GrabHandle(QPoint Handle) { return App.GrabHandle(Handle); }
    void Stop() { App.Stop(); }

    // Waits until the panel's picture differs from Before, so the program has handled what came first.
    bool WaitForChange(const QImage& Before)
    {
        return WaitFor([this, &Before] { return Panel() != Before; });
    }

    static QPoint MoveMouseTo(int X, int Y) { return Desktop::MoveMouseTo({X, Y}); }

private slots:
    void cleanup()
    {
        Xdotool({"mouseup", "1"});
        Stop();
    }

    void opensCentredWithItsCaption()
    {
        QVERIFY(Start());
        QCOMPARE(Xdotool({"getwindowname", Window}), QString::fromUtf8("AddClosedCurve による閉じた曲線"));
        QCOMPARE(Client.size(), QSize(364, 337));
        const QRect Screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(Client.topLeft(), QPoint((Screen.width() - 364) / 2, (Screen.height() - 337) / 2));
    }

    // A desktop set to 144 dpi, where Qt would scale by 1.5 unasked: the window keeps its pixel sizes.
    void pixelsStayPixelsOnAScaledDesktop()
    {
        Run(QStringLiteral("xprop"),
            {"-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi:\t144\n"});
        const bool Started = Start();
        Run(QStringLiteral("xprop"), {"-root", "-remove", "RESOURCE_MANAGER"});
        QVERIFY(Started);
        QCOMPARE(Client.size(), QSize(364, 337));
        QCOMPARE(Panel().size(), PanelSize);
        QCOMPARE(Panel().pixel(150 + 5, 50 + 5), Black);
        QCOMPARE(Panel().pixel(150 + 6, 50 + 6), White);
    }

    void showsTheStartPicture()
    {
        QVERIFY(Start());
        const QImage Whole = Screenshot(Client);
        Save(Whole, QStringLiteral("start"));
        CheckStartPicture(Panel(), Whole);
    }

    // Started, the program has opened the one face its controls write in, IPA PGothic, in place of the
    // Japanese face its form names, and no other: not the desktop's default, which it never shows.
    void opensOnlyTheFaceItsControlsShow()
    {
        QVERIFY(Start());
        QFile Maps(QStringLiteral("/proc/%1/maps").arg(Program.processId()));
        QVERIFY(Maps.open(QIODevice::ReadOnly));
        const QRegularExpression FaceFile(QStringLiteral("/.*\\.(ttf|otf|ttc|pfb|pcf|pcf\\.gz)$"));
        QSet<QString> Faces;
        for (const QByteArray& Line : Maps.readAll().split('\n'))
            if (const QRegularExpressionMatch Face = FaceFile.match(QString::fromLocal8Bit(Line));
                Face.hasMatch())
                Faces.insert(Face.captured());
        QCOMPARE(Faces.size(), 1);
        const int Id = QFontDatabase::addApplicationFont(*Faces.begin());
        QCOMPARE(QFontDatabase::applicationFontFamilies(Id), QStringList{QStringLiteral("IPAPGothic")});
    }

    void closingEndsTheProgramAndTheNextStartLooksTheSame()
    {
        QVERIFY(Start());
        const QImage First = Panel();
        X().AskToClose(Id(Window));
        QVERIFY(Program.waitForFinished(5000));
        QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.exitCode(), 0);
        QVERIFY(Start());
        QCOMPARE(Panel(), First);
    }

    void dragMovesTheHandle()
    {
        QVERIFY(Start());
        QVERIFY(GrabHandle({150, 50}));
        const QPoint Panel0 = PanelOnScreen().topLeft();
        for (int Step = 1; Step <= 6; ++Step)
            MoveMouseTo(Panel0.x() + 150 + 10 * Step, Panel0.y() + 50 + 7 * Step);
        QTRY_COMPARE(Panel().pixel(210, 92), Black);
        const QImage Before = Panel();
        Xdotool({"mouseup", "1"});
        MoveMouseTo(0, 0);
        QTest::qWait(200);
        const QImage Image = Panel();
        Save(Screenshot(Client), QStringLiteral("dragged"));
        QCOMPARE(Image, Before); // the release alone paints nothing new
        for (QPoint D : {QPoint(-5, -5), QPoint(0, 0), QPoint(5, 5)})
            QCOMPARE(Image.pixel(QPoint(210, 92) + D), Black);
        QVERIFY(Image.pixel(150, 50) != Black);
    }

    // Each frame is composed off-screen and shown whole: however soon after a move the screen is read,
    // it holds a complete picture, never an erased panel or one with handles missing.
    void aDragShowsOnlyWholePictures()
    {
        QVERIFY(Start());
        QVERIFY(GrabHandle({150, 50}));
        const QPoint Panel0 = PanelOnScreen().topLeft();
        for (int Step = 1; Step <= 20; ++Step) {
            MoveMouseTo(Panel0.x() + 150 + 5 * Step, Panel0.y() + 50 + 3 * Step);
            const QImage Image = Panel();
            int BlackPixels = 0;
            for (int Y = 0; Y < Image.height(); ++Y)
                for (int X = 0; X < Image.width(); ++X) {
                    const QRgb Pixel = Image.pixel(X, Y);
                    QVERIFY2(Pixel == White || Pixel == Red || Pixel == Black,
                             qPrintable(QString("colour %1 at %2,%3").arg(Pixel, 8, 16).arg(X).arg(Y)));
                    BlackPixels += Pixel == Black;
                }
            QCOMPARE(BlackPixels, 4 * 11 * 11); // four whole handles, apart from one another
        }
    }

    // A move sends the display only what it changed; after a drag the screen still holds the whole
    // picture, the same as the full paint that a larger window gets.
    void aDragLeavesWhatAFullPaintShows()
    {
        QVERIFY(Start());
        QVERIFY(GrabHandle({150, 50}));
        const QPoint Panel0 = PanelOnScreen().topLeft();
        // Across the curve, over the other handles, into a corner and back.
        for (QPoint P : {QPoint(250, 140), QPoint(240, 160), QPoint(150, 240), QPoint(60, 150), QPoint(0, 0),
                         QPoint(200, 100)})
            MoveMouseTo(Panel0.x() + P.x(), Panel0.y() + P.y());
        QTRY_COMPARE(Panel().pixel(200, 100), Black);
        Xdotool({"mouseup", "1"});
        QTest::qWait(200);
        const QImage Dragged = Panel();

        Xdotool({"windowsize", "--sync", Window, "500", "400"});
        const QRect Larger(Client.topLeft(), QSize(500, 400));
        // Painted at the new size: the panel now reaches where the window did not.
        QTRY_COMPARE(Screenshot(Larger).pixel(PanelOrigin + QPoint(480, 350)), White);
        const QImage Full = Screenshot(Larger).copy(QRect(PanelOrigin, Dragged.size()));
        Save(Dragged, QStringLiteral("after-drag"));
        QCOMPARE(Dragged, Full);
    }

    void pointerCannotLeaveThePanelDuringADrag()
    {
        QVERIFY(Start());
        QVERIFY(GrabHandle({250, 150}));
        const QRect Inside = PanelOnScreen();
        const QRect Screen = QGuiApplication::primaryScreen()->geometry();
        const QList<QPoint> Targets{Screen.topLeft(),
                                    Screen.bottomRight(),
                                    Screen.topRight(),
                                    Screen.bottomLeft(),
                                    Inside.topLeft() - QPoint(1, 1),
                                    Inside.bottomRight() + QPoint(1, 1),
                                    QPoint(Inside.center().x(), 0),
                                    QPoint(Screen.right(), Inside.center().y())};
        for (QPoint Target : Targets) {
            const QPoint Location = MoveMouseTo(Target.x(), Target.y());
            QVERIFY2(Inside.contains(Location),
                     qPrintable(QString("pointer at %1,%2").arg(Location.x()).arg(Location.y())));
        }
        for (const char* Relative : {"-3000 0", "0 -3000", "3000 3000"}) {
            Xdotool(QStringList{"mousemove_relative", "--"} + QString(Relative).split(' '));
            QVERIFY(Inside.contains(MouseLocation()));
        }
        // The point followed the pointer into the panel's bottom-right corner.
        QTRY_COMPARE(Panel().pixel(Inside.width() - 1, Inside.height() - 1), Black);

        Xdotool({"mouseup", "1"});
        QTRY_COMPARE(MoveMouseTo(0, 0), QPoint(0, 0));
        QCOMPARE(MoveMouseTo(Screen.right(), Screen.bottom()), Screen.bottomRight());
    }

    void hidingTheWindowDuringADragFreesThePointer()
    {
        QVERIFY(Start());
        QVERIFY(GrabHandle({150, 250}));
        QVERIFY(PanelOnScreen().contains(MoveMouseTo(0, 0)));
        Xdotool({"windowunmap", "--sync", Window});
        QCOMPARE(MoveMouseTo(0, 0), QPoint(0, 0));
        QCOMPARE(MoveMouseTo(1000, 900), QPoint(1000, 900));
        Xdotool({"mouseup", "1"});

        // Shown again, the window has let go of the point: it stays in the corner it was dragged to.
        Xdotool({"windowmap", "--sync", Window});
        QTRY_COMPARE(Panel().pixel(0, 0), Black);
        const QPoint Over = PanelOnScreen().topLeft() + QPoint(100, 100);
        for (int Step = 0; Step < 5; ++Step)
            MoveMouseTo(Over.x() + 10 * Step, Over.y());
        QTest::qWait(200);
        const QImage Image = Panel();
        QCOMPARE(Image.pixel(0, 0), Black);
        QVERIFY(Image.pixel(140, 100) != Black);
    }

    // Typed into the running program, the tension reshapes the curve: at 2.00 the first segment's
    // midpoint lies at (250, 50), on the white field at the start tension.
    void typingATensionReshapesTheCurve()
    {
        QVERIFY(Start());
        QCOMPARE(Panel().pixel(250, 50), White);
        const QImage Before = Panel();
        Xdotool({"key", "ctrl+a", "BackSpace"});
        Xdotool({"type", "200"});
        QTRY_COMPARE(Panel().pixel(250, 50), Red);
        Save(Screenshot(Client), QStringLiteral("tension-200"));
        const QImage Image = Panel();
        QCOMPARE(Image.pixel(250, 50), Red);
        QCOMPARE(Image.pixel(150, 50), Black);

        // Up steps to 201; Enter and letters change nothing.
        const QImage At200 = Panel();
        Xdotool({"key", "Return", "x"});
        QTest::qWait(300);
        QCOMPARE(Panel(), At200);
        Xdotool({"key", "Up"});
        QVERIFY(WaitForChange(At200));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
