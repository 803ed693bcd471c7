// The real program when things go wrong around it: killed mid-drag, its X server gone, closed mid-drag,
// no display at all, its window moved, resized or grabbed from under a drag, a drag begun with another
// button down, Qt's scaling variables set, a window far larger than the screen asked for, and a locale
// that cannot spell its caption.

#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <clocale>
#include <csignal>

using namespace Desktop;

namespace {

QProcessEnvironment WithoutDisplays()
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
        Environment.remove(QString::fromLatin1(Name));
    return Environment;
}

// A property's text as a client reads it by its type: COMPOUND_TEXT through Xlib, as window managers
// that predate UTF8_STRING do, STRING as Latin-1.
QString TextOf(const TProperty& Property)
{
    if (Property.Type == "UTF8_STRING")
        return QString::fromUtf8(Property.Value);
    if (Property.Type == "STRING")
        return QString::fromLatin1(Property.Value);
    if (Property.Type != "COMPOUND_TEXT")
        return QStringLiteral("(a property of type %1)").arg(QString::fromLatin1(Property.Type));
    Display* X = XOpenDisplay(nullptr);
    if (!X)
        return QStringLiteral("(no Xlib display)");
    // Compound text is decoded into the reader's locale: this one spells every character.
    const QByteArray Before = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    XTextProperty Text{reinterpret_cast<unsigned char*>(const_cast<char*>(Property.Value.data())),
                       XInternAtom(X, "COMPOUND_TEXT", False), 8,
                       static_cast<unsigned long>(Property.Value.size())};
    char** List = nullptr;
    int Count = 0;
    QString Result = QStringLiteral("(compound text that does not convert)");
    if (Xutf8TextPropertyToTextList(X, &Text, &List, &Count) == Success && Count > 0)
        Result = QString::fromUtf8(List[0]);
    if (List)
        XFreeStringList(List);
    std::setlocale(LC_CTYPE, Before.constData());
    XCloseDisplay(X);
    return Result;
}

QSize RootSize()
{
    const std::optional<XClient::TSize> Size = X().ScreenSize();
    return Size ? QSize(Size->Width, Size->Height) : QSize();
}

// The screen's mode and size as RandR sets them, as when a monitor's resolution changes; true once the
// server has it.
bool SetRootSize(QSize Size)
{
    const XClient::TSize Mode{Size.width(), Size.height()};
    XClient::AddScreenMode(Mode);
    XClient::UseScreenMode(Mode);
    return WaitFor([Size] { return RootSize() == Size; }, 5000);
}

// The root window alone grown or shrunk, the monitor's mode as it was.
bool SetFrameBufferSize(QSize Size)
{
    XClient::UseScreenSize({Size.width(), Size.height()});
    return WaitFor([Size] { return RootSize() == Size; }, 5000);
}

// A pointer of its own, driven through XTest on a connection whose client pointer it is: the second
// user's mouse.
class TSecondPointer
{
public:
    ~TSecondPointer()
    {
        if (FUsable)
            Button(false);
    }
    bool Usable() const { return FUsable; }

    QPoint MoveTo(QPoint To)
    {
        FX.MovePointer(To.x(), To.y());
        return Location();
    }
    void Button(bool Down)
    {
        FX.FakeInput(Down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1);
        FX.Flush();
    }
    QPoint Location()
    {
        const XClient::TPointer At = FX.QueryPointer();
        return {At.X, At.Y};
    }

private:
    // Made before the connection and removed after it has gone.
    struct TMaster
    {
        TMaster() { XClient::CreateMaster("second"); }
        ~TMaster() { XClient::RemoveMaster("second"); }
    } FMaster;
    XClient::TConnection FX;
    bool FUsable = FX.UsePointer("second pointer");
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

    TProgram Program;
    QSize StartRoot; // the screen's size as the suite's server starts

    // The program's window, moved wholly onto the screen and made at least as large as Size and as it
    // opens, so that all of every panel it had can be read.
    HandleFinder::TReading HandlesInAWindowAsLargeAs(QSize Size)
    {
        const QRect Screen = ScreenGeometry();
        const QSize Large = Size.expandedTo({364, 337});
        const QRect Geometry(
            QPoint((Screen.width() - Large.width()) / 2, (Screen.height() - Large.height()) / 2), Large);
        if (!Program.Configure(Geometry) || !Program.Settle())
            return {};
        return ReadHandles(Program.Panel());
    }

private slots:
    void initTestCase() { StartRoot = RootSize(); }

    void cleanup()
    {
        for (const char* Button : {"1", "2", "3", "8", "9"})
            Xdotool({"mouseup", Button});
        Program.Stop();
        // The monitor's mode too, which a root window changed alone leaves behind.
        QVERIFY(SetRootSize(StartRoot));
    }

    // The screen changes size through RandR before or during a drag: the pointer is held to the panel as
    // it lies on the screen as it is then, and the window's size cap is the new screen's size. Grown
    // screens start smaller: a virtual framebuffer cannot grow past the size it started with.
    void theScreenChangingSize_data()
    {
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("after");
        QTest::addColumn<bool>("duringTheDrag");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("rootAlone"); // the root window changes size, the monitor's mode does not
        QTest::newRow("grown before the drag")
            << QSize(1024, 768) << StartRoot << false << QRect(900, 600, 364, 337) << false;
        QTest::newRow("grown during the drag")
            << QSize(1024, 768) << StartRoot << true << QRect(900, 600, 364, 337) << false;
        QTest::newRow("shrunk before the drag")
            << StartRoot << QSize(1024, 768) << false << QRect(458, 343, 364, 337) << false;
        QTest::newRow("shrunk during the drag")
            << StartRoot << QSize(1024, 768) << true << QRect(800, 600, 364, 337) << false;
        QTest::newRow("the root alone grown before the drag")
            << QSize(1024, 768) << StartRoot << false << QRect(900, 600, 364, 337) << true;
        QTest::newRow("the root alone grown during the drag")
            << QSize(1024, 768) << StartRoot << true << QRect(900, 600, 364, 337) << true;
    }

    void theScreenChangingSize()
    {
        QFETCH(QSize, before);
        QFETCH(QSize, after);
        QFETCH(bool, duringTheDrag);
        QFETCH(QRect, window);
        QFETCH(bool, rootAlone);
        const auto Resize = [rootAlone](QSize Size) {
            return rootAlone ? SetFrameBufferSize(Size) : SetRootSize(Size);
        };
        QVERIFY(SetRootSize(before));
        QVERIFY(Program.Start());
        if (!duringTheDrag)
            QVERIFY(Resize(after));
        QVERIFY(Program.GrabHandle({150, 50}));
        if (duringTheDrag)
            QVERIFY(Resize(after));
        QVERIFY(Program.Configure(window));
        // The server keeps the pointer on the monitor, which a root grown alone leaves as it was.
        const QRect Screen(QPoint(0, 0), rootAlone ? before : after);
        const QRect Reachable = Program.PanelOnScreen() & Screen;
        QVERIFY(WaitFor([&] { return MoveMouseTo(Screen.bottomRight()) == Reachable.bottomRight(); }, 5000));
        QCOMPARE(MoveMouseTo(Screen.topLeft()), Reachable.topLeft());
        QCOMPARE(MoveMouseTo(Screen.topRight()), Reachable.topRight());
        Xdotool({"mouseup", "1"});
        // The program lets go once it has read the release, at its own pace.
        QVERIFY(WaitFor([&] { return MoveMouseTo(Screen.bottomRight()) == Screen.bottomRight(); }, 5000));

        Xdotool({"windowsize", Program.Window, "30000", "30000"});
        QVERIFY(WaitFor([&] { return WindowGeometry(Program.Window).size() != window.size(); }));
        QTest::qWait(300);
        const QSize Capped = WindowGeometry(Program.Window).size();
        QVERIFY2(Capped == after ||
                     (X().WindowManagerRuns() && Capped.width() <= after.width() &&
                      Capped.height() <= after.height() && Capped.width() > after.width() - 50),
                 qPrintable(QStringLiteral("%1x%2").arg(Capped.width()).arg(Capped.height())));
    }

    // A window manager that starts mid-drag takes the window into its frame, and the server drops the
    // program's grab: the drag ends with the button's release, and the next drag holds the pointer
    // again. The same when the window manager is killed and started once more.
    void aWindowManagerComingAndGoingMidDrag()
    {
        if (X().WindowManagerRuns())
            QSKIP("the screen has a window manager of its own");
        QTemporaryDir Home;
        QProcess Manager;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("HOME", Home.path());
        Manager.setProcessEnvironment(Environment);
        QVERIFY(Program.Start());
        // Each drag holds the pointer to the panel, and leaves its point at Rest for the next one.
        const QPoint Rest(200, 150);
        const auto Drag = [this, Rest](QPoint Handle) {
            QVERIFY(Program.Settle());
            QVERIFY(Program.GrabHandle(Handle));
            const QRect Panel = Program.PanelOnScreen();
            QCOMPARE(MoveMouseTo({0, 0}), Panel.topLeft());
            QCOMPARE(MoveMouseTo({3000, 3000}), Panel.bottomRight());
            MoveMouseTo(Panel.topLeft() + Rest);
        };
        const auto Up = [] {
            QTest::qWait(300);
            Xdotool({"mouseup", "1"});
            QVERIFY(WaitFor([] { return MoveMouseTo({0, 0}) == QPoint(0, 0); }, 5000));
        };
        Drag({150, 50});
        Up();
        for (int Round = 0; Round < 2; ++Round) {
            Drag(Rest);
            Manager.start(QStringLiteral("openbox"), {"--sm-disable"});
            QVERIFY(Manager.waitForStarted());
            QVERIFY(WaitFor([this] { return X().Framed(Id(Program.Window)); }));
            Up();
            QVERIFY(!QTest::currentTestFailed());
            Drag(Rest);
            Manager.kill();
            Manager.waitForFinished();
            QVERIFY(WaitFor([this] { return !X().Framed(Id(Program.Window)); }));
            Up();
            QVERIFY(!QTest::currentTestFailed());
            Drag(Rest);
            Up();
            QVERIFY(!QTest::currentTestFailed());
        }
    }

    // With two pointers, the one that pressed is held to the panel and the other stays free.
    void twoPointers_data()
    {
        QTest::addColumn<bool>("secondPresses");
        QTest::newRow("the second pointer presses") << true;
        QTest::newRow("the core pointer presses") << false;
    }

    void twoPointers()
    {
        QFETCH(bool, secondPresses);
        TSecondPointer Second;
        QVERIFY(Second.Usable());
        QVERIFY(Program.Start());
        const QRect Panel = Program.PanelOnScreen();
        const QPoint Handle = Panel.topLeft() + QPoint(150, 50);
        const QImage Before = Program.Panel();
        // The program's own requests act on the pointer they acted on before the drag, once it is over.
        const std::optional<uint16_t> ClientPointer = X().ClientPointerOf(Id(Program.Window));
        // The other pointer rests inside the panel, where a confinement of the wrong one would not show.
        if (secondPresses) {
            MoveMouseTo(Panel.center());
            Second.MoveTo(Handle);
            Second.Button(true);
            Second.MoveTo(Handle + QPoint(1, 1));
        } else {
            Second.MoveTo(Panel.center());
            MoveMouseTo(Handle);
            Xdotool({"mousedown", "1"});
            MoveMouseTo(Handle + QPoint(1, 1));
        }
        QVERIFY(WaitFor([&] { return Program.Panel() != Before; }));
        const auto MovePressing = [&](QPoint To) {
            return secondPresses ? Second.MoveTo(To) : MoveMouseTo(To);
        };
        const auto MoveOther = [&](QPoint To) { return secondPresses ? MoveMouseTo(To) : Second.MoveTo(To); };
        QCOMPARE(MovePressing({0, 0}), Panel.topLeft());
        QCOMPARE(MoveOther({0, 0}), QPoint(0, 0));
        QCOMPARE(MovePressing({3000, 3000}), Panel.bottomRight());
        QCOMPARE(MoveOther({3000, 3000}),
                 RootSize().isValid() ? QPoint(RootSize().width() - 1, RootSize().height() - 1) : QPoint());
        QVERIFY(
            WaitFor([&] { return Program.Panel().pixel(Panel.width() - 1, Panel.height() - 1) == Black; }));
        if (secondPresses)
            Second.Button(false);
        else
            Xdotool({"mouseup", "1"});
        QVERIFY(WaitFor([&] { return MovePressing({0, 0}) == QPoint(0, 0); }, 5000));
        QCOMPARE(X().ClientPointerOf(Id(Program.Window)), ClientPointer);
    }

    // On the second screen of an X server with two, the pointer is held to the panel on that screen.
    void onTheSecondOfTwoScreens()
    {
        QProcess Server;
        QTemporaryDir Folder;
        const QString DisplayFile = Folder.filePath("display");
        Server.setStandardOutputFile(DisplayFile);
        // -noreset: a server that resets when its last client leaves refuses the clients that come
        // meanwhile, and an xdotool call can come and go before the program connects.
        Server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24", "-screen",
                                              "1", "1280x1024x24", "-noreset", "-nolisten", "tcp"});
        QVERIFY(Server.waitForStarted());
        const auto Number = [&] {
            QFile File(DisplayFile);
            return File.open(QIODevice::ReadOnly) ? QString::fromLatin1(File.readAll()).trimmed() : QString();
        };
        QVERIFY(WaitFor([&] { return !Number().isEmpty(); }));
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("DISPLAY", QStringLiteral(":%1.1").arg(Number()));
        const auto Location = [&] {
            const QMap<QString, int> Values = ShellValues({"getmouselocation", "--shell"}, Environment);
            return std::pair(Values["SCREEN"], QPoint(Values["X"], Values["Y"]));
        };
        const auto MoveTo = [&](QPoint To) {
            Xdotool({"mousemove", "--screen", "1", QString::number(To.x()), QString::number(To.y())},
                    Environment);
            return Location();
        };

        // Its picture is on a screen the suite does not look at: the window found, it is given a moment.
        Program.Process.setProcessEnvironment(Environment);
        Program.Process.start(ProgramPath(), {});
        QVERIFY(Program.Process.waitForStarted());
        const QStringList Search = {"search", "--onlyvisible", "--pid",
                                    QString::number(Program.Process.processId())};
        QVERIFY(WaitFor([&] {
            Program.Window = Xdotool(Search, Environment).split('\n').last();
            return !Program.Window.isEmpty();
        }));
        QTest::qWait(500);
        const QRect Client = [&] {
            const QMap<QString, int> Values =
                ShellValues({"getwindowgeometry", "--shell", Program.Window}, Environment);
            return QRect(Values["X"], Values["Y"], Values["WIDTH"], Values["HEIGHT"]);
        }();
        QCOMPARE(Client.size(), QSize(364, 337));
        const QRect Panel(Client.topLeft() + PanelOrigin, PanelSize);
        const QPoint Handle = Panel.topLeft() + QPoint(150, 50);
        MoveTo(Handle);
        Xdotool({"mousedown", "1"}, Environment);
        MoveTo(Handle + QPoint(1, 1));
        QVERIFY(WaitFor([&] { return MoveTo({0, 0}) == std::pair(1, Panel.topLeft()); }, 5000));
        QCOMPARE(MoveTo({1279, 1023}), std::pair(1, Panel.bottomRight()));
        Xdotool({"mouseup", "1"}, Environment);
        QVERIFY(WaitFor([&] { return MoveTo({0, 0}) == std::pair(1, QPoint(0, 0)); }, 5000));
        Program.Stop();
        Server.terminate();
        Server.waitForFinished();
    }

    // Moved wholly off the screen mid-drag, the panel holds the pointer nowhere; back on it, it holds it
    // again where it is now.
    void aWindowMovedWhollyOffTheScreenAndBack()
    {
        if (X().WindowManagerRuns())
            QSKIP("the window manager keeps windows on the screen");
        QVERIFY(Program.Start());
        QVERIFY(Program.GrabHandle({150, 50}));
        const QRect Screen(QPoint(0, 0), RootSize());
        QVERIFY(Program.Configure(QRect(-1000, -1000, 364, 337)));
        QVERIFY(WaitFor([&] { return MoveMouseTo(Screen.bottomRight()) == Screen.bottomRight(); }, 5000));
        QCOMPARE(MoveMouseTo(Screen.topLeft()), Screen.topLeft());
        QVERIFY(Program.Configure(QRect(300, 200, 364, 337)));
        const QRect Panel = Program.PanelOnScreen();
        QVERIFY(WaitFor([&] { return MoveMouseTo(Screen.bottomRight()) == Panel.bottomRight(); }, 5000));
        QCOMPARE(MoveMouseTo(Screen.topLeft()), Panel.topLeft());
    }

    // Moved mid-drag to lie just off the screen, the panel holds the pointer nowhere; one pixel on it, it
    // holds it to that pixel's row or column. Back on the screen, it holds it again either way.
    void aPanelAtTheScreensEdge_data()
    {
        QTest::addColumn<QPoint>("panelAt");
        const int Width = StartRoot.width(), Height = StartRoot.height();
        const int PanelWidth = PanelSize.width(), PanelHeight = PanelSize.height();
        QTest::newRow("just past the right edge") << QPoint(Width, 300);
        QTest::newRow("one pixel on at the right edge") << QPoint(Width - 1, 300);
        QTest::newRow("just past the left edge") << QPoint(-PanelWidth, 300);
        QTest::newRow("one pixel on at the left edge") << QPoint(1 - PanelWidth, 300);
        QTest::newRow("just past the bottom edge") << QPoint(300, Height);
        QTest::newRow("one pixel on at the bottom edge") << QPoint(300, Height - 1);
        QTest::newRow("just past the top edge") << QPoint(300, -PanelHeight);
        QTest::newRow("one pixel on at the top edge") << QPoint(300, 1 - PanelHeight);
    }

    void aPanelAtTheScreensEdge()
    {
        QFETCH(QPoint, panelAt);
        if (X().WindowManagerRuns())
            QSKIP("the window manager keeps windows on the screen");
        QVERIFY(Program.Start());
        QVERIFY(Program.GrabHandle({150, 50}));
        const QRect Screen(QPoint(0, 0), RootSize());
        QVERIFY(Program.Configure(QRect(panelAt - PanelOrigin, QSize(364, 337))));
        const QRect OnScreen = Program.PanelOnScreen() & Screen;
        const QRect Reachable = OnScreen.isEmpty() ? Screen : OnScreen;
        QVERIFY(WaitFor([&] { return MoveMouseTo(Screen.bottomRight()) == Reachable.bottomRight(); }, 5000));
        QCOMPARE(MoveMouseTo(Screen.topLeft()), Reachable.topLeft());
        QVERIFY(Program.Configure(QRect(300, 200, 364, 337)));
        const QRect Panel = Program.PanelOnScreen();
        QVERIFY(WaitFor([&] { return MoveMouseTo(Screen.bottomRight()) == Panel.bottomRight(); }, 5000));
        QCOMPARE(MoveMouseTo(Screen.topLeft()), Panel.topLeft());
    }

    void killedMidDragTheProgramFreesThePointer()
    {
        QVERIFY(Program.Start());
        QVERIFY(Program.GrabHandle({150, 50}));
        QVERIFY(Program.PanelOnScreen().contains(MoveMouseTo({0, 0})));
        ::kill(pid_t(Program.Process.processId()), SIGKILL);
        QVERIFY(Program.Process.waitForFinished(5000));
        QCOMPARE(Program.Process.exitStatus(), QProcess::CrashExit);
        QTRY_COMPARE(MoveMouseTo({0, 0}), QPoint(0, 0));
        QVERIFY(X().GrabPointer());
        Xdotool({"mouseup", "1"});
    }

    void theXServerGoingEndsTheProgramAtOnce_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("terminated") << int(SIGTERM);
        QTest::newRow("killed") << int(SIGKILL);
    }

    void theXServerGoingEndsTheProgramAtOnce()
    {
        QFETCH(int, signal);
        QProcess Server;
        Server.start(QStringLiteral("Xvfb"),
                     {"-displayfd", "1", "-screen", "0", "800x600x24", "-noreset", "-nolisten", "tcp"});
        QVERIFY(Server.waitForStarted());
        QVERIFY(WaitFor([&Server] { return Server.canReadLine(); }));
        const QString Display = QStringLiteral(":") + QString::fromLatin1(Server.readLine()).trimmed();
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("DISPLAY"), Display);

        QProcess Program;
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
        Program.setProcessEnvironment(Environment);
        Program.start(ProgramPath(), {});
        QVERIFY(Program.waitForStarted());
        QVERIFY(!Xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(Program.processId())},
                         Environment)
                     .isEmpty());

        QElapsedTimer Timer;
        Timer.start();
        ::kill(pid_t(Server.processId()), signal);
        const bool Ended = Program.waitForFinished(5000);
        const qint64 Ms = Timer.elapsed();
        Server.waitForFinished();
        if (!Ended) {
            Program.kill();
            Program.waitForFinished();
        }
        QVERIFY2(Ended, "the program outlived its X server by five seconds");
        QVERIFY2(Ms < 1000, qPrintable(QStringLiteral("the program ended %1 ms after its X server").arg(Ms)));
        QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
        QVERIFY(Program.exitCode() != 0);
    }

    void closingTheWindowMidDragEndsTheProgramCleanly()
    {
        QVERIFY(Program.Start());
        QVERIFY(Program.GrabHandle({250, 150}));
        QVERIFY(Program.PanelOnScreen().contains(MoveMouseTo({0, 0})));
        X().AskToClose(Id(Program.Window));
        QVERIFY(Program.Process.waitForFinished(5000));
        QCOMPARE(Program.Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.Process.exitCode(), 0);
        QCOMPARE(MoveMouseTo({0, 0}), QPoint(0, 0));
        QVERIFY(X().GrabPointer());
    }

    // Any client may destroy any window, and a window manager killed just after it framed the window
    // takes it with its frame. Without its window the program cannot be seen, reached or closed: it ends
    // as when the window is closed, and frees the pointer a drag held.
    void theWindowDestroyedByAnotherClientEndsTheProgram_data()
    {
        QTest::addColumn<bool>("MidDrag");
        QTest::newRow("at rest") << false;
        QTest::newRow("mid-drag") << true;
    }

    void theWindowDestroyedByAnotherClientEndsTheProgram()
    {
        QFETCH(bool, MidDrag);
        QVERIFY(Program.Start());
        if (MidDrag) {
            QVERIFY(Program.GrabHandle({250, 150}));
            QVERIFY(Program.PanelOnScreen().contains(MoveMouseTo({0, 0})));
        }
        Display* Other = XOpenDisplay(nullptr);
        QVERIFY(Other);
        XDestroyWindow(Other, ::Window(Id(Program.Window)));
        XCloseDisplay(Other);
        QVERIFY2(Program.Process.waitForFinished(5000), "the program outlived its window by five seconds");
        QCOMPARE(Program.Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.Process.exitCode(), 0);
        if (MidDrag)
            Xdotool({"mouseup", "1"});
        QCOMPARE(MoveMouseTo({0, 0}), QPoint(0, 0));
        QVERIFY(X().GrabPointer());
    }

    void withoutADisplayTheProgramSaysSoInOneLine_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("named");
        QTest::newRow("DISPLAY unset") << QStringList{} << "DISPLAY";
        QTest::newRow("DISPLAY unset, xcb asked for") << QStringList{"QT_QPA_PLATFORM=xcb"} << "DISPLAY";
        QTest::newRow("DISPLAY wrong") << QStringList{"DISPLAY=:4093"} << "DISPLAY";
        QTest::newRow("DISPLAY wrong, xcb asked for")
            << QStringList{"DISPLAY=:4093", "QT_QPA_PLATFORM=xcb"} << "DISPLAY";
        QTest::newRow("no compositor")
            << QStringList{"WAYLAND_DISPLAY=closed-curve-nowhere"} << "WAYLAND_DISPLAY";
        QTest::newRow("no compositor, wayland asked for")
            << QStringList{"WAYLAND_DISPLAY=closed-curve-nowhere", "QT_QPA_PLATFORM=wayland"}
            << "WAYLAND_DISPLAY";
    }

    void withoutADisplayTheProgramSaysSoInOneLine()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, named);
        QProcessEnvironment Environment = WithoutDisplays();
        for (const QString& Setting : settings)
            Environment.insert(Setting.section('=', 0, 0), Setting.section('=', 1));
        QTemporaryDir Folder; // where a core file would land, and the session's runtime folder
        QVERIFY(Folder.isValid());
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder.path());
        QProcess Process;
        Process.setProcessEnvironment(Environment);
        Process.setWorkingDirectory(Folder.path());
        Process.start(ProgramPath(), {});
        QVERIFY(Process.waitForFinished(20000));
        const QString Errors = QString::fromUtf8(Process.readAllStandardError());
        QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Process.exitCode(), 1);
        QVERIFY2(Errors.endsWith('\n') && Errors.count('\n') == 1, qPrintable("standard error:\n" + Errors));
        QVERIFY2(Errors.contains(named), qPrintable(Errors));
        QVERIFY2(!Errors.contains(QStringLiteral("Reinstalling")), qPrintable(Errors));
        QVERIFY(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(QString::fromUtf8(Process.readAllStandardOutput()).isEmpty());
    }

    // Another client moves or resizes the window while a point is held: the pointer is held to the
    // panel where it is now, and the point follows it there, inside the panel.
    void theWindowMovedOrResizedDuringADrag_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("moved") << QRect(100, 90, 364, 337);
        QTest::newRow("shrunk") << QRect(458, 343, 250, 200);
        QTest::newRow("grown") << QRect(458, 343, 600, 500);
        QTest::newRow("moved and shrunk") << QRect(700, 500, 300, 260);
        QTest::newRow("moved partly off the screen") << QRect(-150, -100, 364, 337);
    }

    void theWindowMovedOrResizedDuringADrag()
    {
        QFETCH(QRect, geometry);
        QVERIFY(Program.Start());
        QVERIFY(Program.GrabHandle({250, 150}));
        QVERIFY(Program.Configure(geometry));
        const QRect Screen = ScreenGeometry();
        const QRect Panel = Program.PanelOnScreen();
        const QRect Reachable = Panel & Screen;

        // Once the program has seen the change, the pointer reaches the new panel's far corner, no further.
        QVERIFY(WaitFor([&] { return MoveMouseTo(Screen.bottomRight()) == Reachable.bottomRight(); }, 5000));
        for (QPoint Target : {Screen.topLeft(), Screen.topRight(), Screen.bottomLeft(),
                              Panel.center() + QPoint(0, 2000), Panel.center() - QPoint(2000, 0)})
            QVERIFY2(
                Reachable.contains(MoveMouseTo(Target)),
                qPrintable(
                    QStringLiteral("pointer at %1,%2").arg(MouseLocation().x()).arg(MouseLocation().y())));
        QCOMPARE(MoveMouseTo(Screen.topLeft()), Reachable.topLeft());
        QCOMPARE(MoveMouseTo(Screen.bottomRight()), Reachable.bottomRight());
        Xdotool({"mouseup", "1"});

        const HandleFinder::TReading Reading = HandlesInAWindowAsLargeAs(geometry.size());
        QVERIFY(Reading.Unexplained.empty());
        QVERIFY(Reading.Squares && Reading.Squares->size() == 4);
        const QPoint Dragged = Reachable.bottomRight() - Panel.topLeft();
        QVERIFY2(std::count(Reading.Squares->begin(), Reading.Squares->end(),
                            HandleFinder::TSpot{Dragged.x(), Dragged.y()}),
                 qPrintable(QStringLiteral("no handle at %1,%2").arg(Dragged.x()).arg(Dragged.y())));
    }

    // Another client's grab takes the pointer from the program's confinement; the held point stays
    // inside the panel all the same.
    void anotherClientsGrabDuringADrag()
    {
        QVERIFY(Program.Start());
        QVERIFY(Program.GrabHandle({250, 150}));
        QVERIFY(!X().GrabPointer());
        const QRect Screen = ScreenGeometry();
        const QRect Panel = Program.PanelOnScreen();
        // The refused grab lifted the server's confinement: the first move far away may get out, and
        // brings the pointer back inside at once; from then on it is held again.
        MoveMouseTo(Screen.topLeft());
        QVERIFY(WaitFor([&] { return Panel.contains(MouseLocation()); }, 5000));
        for (QPoint Target :
             {Screen.topLeft(), Screen.bottomRight(), Panel.topLeft() - QPoint(30, 30),
              Panel.bottomRight() + QPoint(40, 40), QPoint(Panel.center().x(), Screen.bottom()),
              QPoint(Screen.right(), Panel.center().y())})
            QVERIFY(Panel.contains(MoveMouseTo(Target)));
        Xdotool({"mouseup", "1"});
        QVERIFY(Program.Settle());
        const HandleFinder::TReading Reading = ReadHandles(Program.Panel());
        QVERIFY2(Reading.Unexplained.empty(), "a handle lies outside the panel");
        QVERIFY(Reading.Squares);
        QCOMPARE(Reading.Squares->size(), size_t(4));
    }

    // A button pressed outside the window is still down when a handle is pressed: the drag holds the
    // pointer to the panel and the point follows it all the same, and once every button is up the
    // pointer is free. A middle or right release ends the drag as a left one does; the side buttons
    // mean nothing to the panel.
    void aDragBegunWithAnotherButtonDown_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("heldUpFirst");
        QTest::addColumn<bool>("heldEndsTheDrag");
        QTest::newRow("middle, left up first") << QStringLiteral("2") << false << false;
        QTest::newRow("right, left up first") << QStringLiteral("3") << false << false;
        QTest::newRow("back, left up first") << QStringLiteral("8") << false << false;
        QTest::newRow("forward, left up first") << QStringLiteral("9") << false << false;
        QTest::newRow("middle up first") << QStringLiteral("2") << true << true;
        QTest::newRow("forward up first") << QStringLiteral("9") << true << false;
    }

    void aDragBegunWithAnotherButtonDown()
    {
        QFETCH(QString, held);
        QFETCH(bool, heldUpFirst);
        QFETCH(bool, heldEndsTheDrag);
        if (X().WindowManagerRuns())
            QSKIP("a press on the desktop goes to the window manager, which holds the pointer until every "
                  "button is up");
        QVERIFY(Program.Start());
        const QRect Screen = ScreenGeometry();
        const QRect Panel = Program.PanelOnScreen();
        QVERIFY(!Program.Client.contains(MoveMouseTo(Screen.bottomRight())));
        Xdotool({"mousedown", held});
        QVERIFY(Program.GrabHandle({250, 150}));
        QCOMPARE(MoveMouseTo(Screen.bottomRight()), Panel.bottomRight());
        if (heldUpFirst)
            Xdotool({"mouseup", held});
        const QPoint Inside = Panel.topLeft() + QPoint(20, 30);
        QCOMPARE(MoveMouseTo(Inside), Inside);
        Xdotool({"mouseup", "1"});
        if (!heldUpFirst)
            Xdotool({"mouseup", held});
        QVERIFY(WaitFor([] { return X().GrabPointer(); }));

        QVERIFY(Program.Settle());
        const HandleFinder::TReading Reading = ReadHandles(Program.Panel());
        QVERIFY(Reading.Unexplained.empty());
        QVERIFY(Reading.Squares && Reading.Squares->size() == 4);
        const QPoint Dragged = (heldEndsTheDrag ? Panel.bottomRight() : Inside) - Panel.topLeft();
        QVERIFY2(std::count(Reading.Squares->begin(), Reading.Squares->end(),
                            HandleFinder::TSpot{Dragged.x(), Dragged.y()}),
                 qPrintable(QStringLiteral("no handle at %1,%2").arg(Dragged.x()).arg(Dragged.y())));
    }

    // The form's sizes are device pixels whatever Qt is told to scale by, and the pointer is held to the
    // panel's true rectangle on the screen.
    void scalingVariablesChangeNoPixel_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("QT_SCALE_FACTOR=1.5") << QStringList{"QT_SCALE_FACTOR=1.5"};
        QTest::newRow("QT_SCREEN_SCALE_FACTORS=2") << QStringList{"QT_SCREEN_SCALE_FACTORS=2"};
        QTest::newRow("both") << QStringList{"QT_SCALE_FACTOR=1.5", "QT_SCREEN_SCALE_FACTORS=2"};
    }

    void scalingVariablesChangeNoPixel()
    {
        QFETCH(QStringList, settings);
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const QString& Setting : settings)
            Environment.insert(Setting.section('=', 0, 0), Setting.section('=', 1));
        QVERIFY(Program.Start(Environment));
        QCOMPARE(Program.Client.size(), QSize(364, 337));
        const QImage Image = Program.Panel();
        QCOMPARE(Image.pixel(150 + 5, 50 + 5), Black);
        QCOMPARE(Image.pixel(150 + 6, 50 + 6), White);

        QVERIFY(Program.GrabHandle({250, 150}));
        const QRect Screen = ScreenGeometry();
        const QRect Panel = Program.PanelOnScreen();
        QCOMPARE(MoveMouseTo(Screen.topLeft()), Panel.topLeft());
        QCOMPARE(MoveMouseTo(Screen.bottomRight()), Panel.bottomRight());
        QCOMPARE(MoveMouseTo(Screen.topRight()), Panel.topRight());
        QVERIFY(WaitFor([&] { return Program.Panel().pixel(Panel.width() - 1, 0) == Black; }));
    }

    // As where windows cannot grow beyond the desktop: the window stops at the desktop's size.
    void aWindowFarLargerThanTheScreenIsCapped()
    {
        QVERIFY(Program.Start());
        Xdotool({"windowsize", Program.Window, "30000", "30000"});
        const QSize Desktop = ScreenGeometry().size();
        QVERIFY(WaitFor([&] {
            const QSize Size = WindowGeometry(Program.Window).size();
            return Size.width() <= Desktop.width() && Size.height() <= Desktop.height() &&
                   Size != QSize(364, 337);
        }));
        QTest::qWait(300);
        QCOMPARE(WindowGeometry(Program.Window).size(), Desktop);
    }

    // Both the legacy title and the UTF-8 one spell the caption, whatever the locale.
    void theCaptionInAnyLocale_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"};
        QTest::newRow("C") << QStringList{"LANG=C"};
        QTest::newRow("POSIX over all") << QStringList{"LANG=C.UTF-8", "LC_ALL=POSIX"};
        QTest::newRow("none set") << QStringList{};
        QTest::newRow("not installed") << QStringList{"LANG=ja_JP.eucJP"};
    }

    void theCaptionInAnyLocale()
    {
        QFETCH(QStringList, settings);
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const char* Name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"})
            Environment.remove(QString::fromLatin1(Name));
        for (const QString& Setting : settings)
            Environment.insert(Setting.section('=', 0, 0), Setting.section('=', 1));
        QVERIFY(Program.Start(Environment));
        const TProperty NetName = ReadProperty(Program.Window, "_NET_WM_NAME");
        QCOMPARE(NetName.Type, QByteArray("UTF8_STRING"));
        QCOMPARE(TextOf(NetName), Caption);
        const TProperty Name = ReadProperty(Program.Window, "WM_NAME");
        QCOMPARE(TextOf(Name), Caption);
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
