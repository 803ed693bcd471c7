// The Windows program under Wine, beside the Linux program in the same X server: the same pictures,
// pixel for pixel, and the same spin box rules. Wine's windows are X windows, so both are watched and
// driven from outside alike.

#include "Desktop.h"

#include <QTest>

using namespace Desktop;

class TestWine : public QObject
{
    Q_OBJECT

    TProgram Linux;
    TProgram Windows;

    // The end-to-end suite's program starts whatever CLOSED_CURVE_PROGRAM names, or the Linux build.
    static bool StartWindows(TProgram& Program)
    {
        qputenv("CLOSED_CURVE_PROGRAM", QByteArrayLiteral(CLOSED_CURVE_WINE_PROGRAM));
        const bool Started = Program.Start();
        qunsetenv("CLOSED_CURVE_PROGRAM");
        return Started;
    }

    // Typed into the spin box, which holds the keyboard focus from the start. The minus sign goes as
    // its key: xdotool's typing of it leaves the box unchanged.
    static void Type(QString Tension)
    {
        Xdotool({"key", "ctrl+a", "BackSpace"});
        if (Tension.startsWith('-')) {
            Xdotool({"key", "minus"});
            Tension.remove(0, 1);
        }
        if (!Tension.isEmpty())
            Xdotool({"type", Tension});
    }

    // The panel once it has stayed the same for a moment: the program has painted what it was given.
    static QImage Painted(TProgram& Program)
    {
        QImage Last = Program.Panel();
        WaitFor([&] {
            QTest::qWait(150);
            const QImage Now = Program.Panel();
            return std::exchange(Last, Now) == Now;
        });
        return Last;
    }

    static void Save(const QImage& Image, const QString& Name)
    {
        Image.save(QStringLiteral(CLOSED_CURVE_SCREENSHOTS "/wine-") + Name + QStringLiteral(".png"));
    }

private slots:
    void cleanup()
    {
        Linux.Stop();
        Windows.Stop();
    }

    void picturesAreTheLinuxProgramsPixelForPixel_data()
    {
        QTest::addColumn<QString>("Tension");
        QTest::newRow("the start, 50") << QString();
        QTest::newRow("typed 0") << QStringLiteral("0");
        QTest::newRow("typed 200") << QStringLiteral("200");
        QTest::newRow("typed 999, above the range") << QStringLiteral("999");
        QTest::newRow("typed -5, below the range") << QStringLiteral("-5");
    }

    void picturesAreTheLinuxProgramsPixelForPixel()
    {
        QFETCH(QString, Tension);
        QVERIFY(Linux.Start());
        if (!Tension.isNull())
            Type(Tension);
        const QImage OnLinux = Painted(Linux);
        Linux.Stop();

        QVERIFY(StartWindows(Windows));
        if (!Tension.isNull())
            Type(Tension);
        const QImage OnWindows = Painted(Windows);
        Save(OnWindows, Tension.isNull() ? QStringLiteral("start") : QStringLiteral("tension-") + Tension);
        QCOMPARE(OnWindows.size(), PanelSize);
        QCOMPARE(OnWindows, OnLinux);
    }

    // A step from a typed number outside the range lands inside it; inside, it steps by one.
    void stepsFollowTheSpinBoxRules_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Key");
        QTest::addColumn<QString>("Stepped");
        QTest::newRow("Up from 300") << QStringLiteral("300") << QStringLiteral("Up")
                                     << QStringLiteral("250");
        QTest::newRow("Down from -50")
            << QStringLiteral("-50") << QStringLiteral("Down") << QStringLiteral("0");
        QTest::newRow("Up from 120") << QStringLiteral("120") << QStringLiteral("Up")
                                     << QStringLiteral("121");
        QTest::newRow("Page Down from 120")
            << QStringLiteral("120") << QStringLiteral("Next") << QStringLiteral("110");
    }

    void stepsFollowTheSpinBoxRules()
    {
        QFETCH(QString, Typed);
        QFETCH(QString, Key);
        QFETCH(QString, Stepped);
        QVERIFY(StartWindows(Windows));
        Type(Stepped);
        const QImage Expected = Painted(Windows);
        Type(Typed);
        QVERIFY(WaitFor([&] { return Windows.Panel() != Expected; }));
        Xdotool({"key", Key});
        QVERIFY(WaitFor([&] { return Windows.Panel() == Expected; }));
        QCOMPARE(Painted(Windows), Expected);
    }
};

QTEST_MAIN(TestWine)
#include "tst_wine.moc"
