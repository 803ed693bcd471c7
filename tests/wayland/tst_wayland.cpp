// The real program as a native Wayland client of a headless sway, driven by a virtual pointer and
// keyboard of the suite's own and watched from outside: through sway's IPC, its screenshots, and the
// Wayland messages the program exchanges (libwayland's WAYLAND_DEBUG log on the program's stderr).

#include "InvisibleCursor.h"
#include "RealProgram.h"
#include "SwayTools.h"
#include "VirtualSeat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <linux/input-event-codes.h>
#include <tuple>
#include <utility>

namespace {

using RealProgram::Black;
using RealProgram::CheckStartPicture;
using RealProgram::Red;
using RealProgram::White;
// The panel inside the window's surface: sway draws the frame, so the surface is the client area.
using RealProgram::PanelOrigin;
using RealProgram::PanelSize;

// Looked at often: the suite follows pointer moves through the compositor.
template <typename Condition> bool WaitFor(Condition Holds, int TimeoutMs = 10000)
{
    return RealProgram::WaitFor(Holds, TimeoutMs, 10);
}

// One message of the program's Wayland traffic: "-> object@id.request(args)" or "object@id.event(args)".
struct TMessage
{
    bool Request = false;
    QString Interface;
    QString Id;
    QString Name;
    QStringList Arguments;
};

class TTraffic
{
public:
    void Read(QProcess& Program)
    {
        FPending += Program.readAllStandardError();
        qsizetype End;
        while ((End = FPending.indexOf('\n')) >= 0) {
            Parse(QString::fromUtf8(FPending.left(End)));
            FPending.remove(0, End + 1);
        }
    }

    void Clear()
    {
        FPending.clear();
        FMessages.clear();
        FReports.clear();
    }

    // What a sanitizer wrote on the program's standard error, a line each.
    const QStringList& Reports() const { return FReports; }

    qsizetype Mark() const { return FMessages.size(); }

    qsizetype Count(qsizetype Since, bool Request, const QString& Interface, const QString& Name) const
    {
        qsizetype N = 0;
        for (qsizetype I = Since; I < FMessages.size(); ++I)
            N += FMessages[I].Request == Request && FMessages[I].Interface == Interface &&
                 FMessages[I].Name == Name;
        return N;
    }

    // The arguments of the last such message since Since; none where there is no such message.
    QStringList LastArguments(qsizetype Since, bool Request, const QString& Interface,
                              const QString& Name) const
    {
        for (qsizetype I = FMessages.size() - 1; I >= Since; --I)
            if (FMessages[I].Request == Request && FMessages[I].Interface == Interface &&
                FMessages[I].Name == Name)
                return FMessages[I].Arguments;
        return {};
    }

    // The last position of the pointer on the window's surface that the compositor told the program; of
    // the pointers with these ids only, where any are given.
    std::optional<QPointF> Pointer(qsizetype Since, const QStringList& Ids = {}) const
    {
        for (qsizetype I = FMessages.size() - 1; I >= Since; --I) {
            const TMessage& M = FMessages[I];
            if (M.Request || M.Interface != QLatin1String("wl_pointer") ||
                (!Ids.isEmpty() && !Ids.contains(M.Id)))
                continue;
            if (M.Name == QLatin1String("motion") && M.Arguments.size() == 3)
                return QPointF(M.Arguments[1].toDouble(), M.Arguments[2].toDouble());
            if (M.Name == QLatin1String("enter") && M.Arguments.size() == 4)
                return QPointF(M.Arguments[2].toDouble(), M.Arguments[3].toDouble());
            if (M.Name == QLatin1String("leave"))
                return std::nullopt;
        }
        return std::nullopt;
    }

    // The ids of the pointers the program took from the seat of this name.
    QStringList PointersOfSeat(const QString& Name) const
    {
        QStringList Seats, Pointers;
        for (const TMessage& M : FMessages)
            if (!M.Request && M.Interface == QLatin1String("wl_seat") && M.Name == QLatin1String("name") &&
                M.Arguments.value(0) == QLatin1Char('"') + Name + QLatin1Char('"'))
                Seats << M.Id;
        for (const TMessage& M : FMessages)
            if (M.Request && M.Interface == QLatin1String("wl_seat") &&
                M.Name == QLatin1String("get_pointer") && Seats.contains(M.Id))
                Pointers << M.Arguments.value(0).section(QLatin1Char('@'), 1);
        return Pointers;
    }

    // The id of the pointer the program last asked the compositor to confine.
    QString ConfinedPointer(qsizetype Since) const
    {
        for (qsizetype I = FMessages.size() - 1; I >= Since; --I)
            if (FMessages[I].Request && FMessages[I].Name == QLatin1String("confine_pointer"))
                return FMessages[I].Arguments.value(2).section(QLatin1Char('@'), 1);
        return {};
    }

    // The arguments of the program's last request of this name on an object of this interface.
    QStringList LastRequest(const QString& Interface, const QString& Name) const
    {
        for (qsizetype I = FMessages.size() - 1; I >= 0; --I)
            if (FMessages[I].Request && FMessages[I].Interface == Interface && FMessages[I].Name == Name)
                return FMessages[I].Arguments;
        return {};
    }

    // The rectangles of the regions the program confined the pointer to, in the order it sent them.
    QList<QStringList> ConfineRegions(qsizetype Since) const
    {
        QList<QStringList> Found;
        for (qsizetype I = Since; I < FMessages.size(); ++I) {
            const TMessage& M = FMessages[I];
            const bool Confines = M.Request && ((M.Interface == QLatin1String("zwp_pointer_constraints_v1") &&
                                                 M.Name == QLatin1String("confine_pointer")) ||
                                                (M.Interface == QLatin1String("zwp_confined_pointer_v1") &&
                                                 M.Name == QLatin1String("set_region")));
            if (!Confines)
                continue;
            const QString Region = M.Arguments.value(M.Name == QLatin1String("set_region") ? 0 : 3);
            for (qsizetype J = I - 1; J >= 0; --J)
                if (FMessages[J].Request && QStringLiteral("wl_region@") + FMessages[J].Id == Region &&
                    FMessages[J].Name == QLatin1String("add")) {
                    Found << FMessages[J].Arguments;
                    break;
                }
        }
        return Found;
    }

    // The id of the surface the program made a sub-surface of, its panel's own.
    QString PanelSurface() const
    {
        for (const TMessage& M : FMessages)
            if (M.Request && M.Name == QLatin1String("get_subsurface"))
                return M.Arguments.value(1).section(QLatin1Char('@'), 1);
        return {};
    }

    // The commits of that surface since Since, and the frame callbacks it was told of.
    std::pair<int, int> CommitsAndFrames(qsizetype Since, const QString& Surface) const
    {
        QStringList Callbacks;
        int Commits = 0, Frames = 0;
        for (qsizetype I = 0; I < FMessages.size(); ++I) {
            const TMessage& M = FMessages[I];
            if (M.Request && M.Interface == QLatin1String("wl_surface") && M.Id == Surface) {
                if (M.Name == QLatin1String("frame"))
                    Callbacks << M.Arguments.value(0).section(QLatin1Char('@'), 1);
                Commits += I >= Since && M.Name == QLatin1String("commit");
            }
            Frames += I >= Since && !M.Request && M.Interface == QLatin1String("wl_callback") &&
                      M.Name == QLatin1String("done") && Callbacks.contains(M.Id);
        }
        return {Commits, Frames};
    }

private:
    void Parse(const QString& Line)
    {
        static const QRegularExpression Pattern(
            QStringLiteral(R"(^\[\s*[\d.]+\]\s+(-> )?([A-Za-z0-9_]+)@(\d+)\.([A-Za-z0-9_]+)\((.*)\)$)"));
        if (Line.contains(QLatin1String("Sanitizer")) || Line.contains(QLatin1String("runtime error:")) ||
            Line.contains(QLatin1String("    #")))
            FReports << Line;
        const QRegularExpressionMatch Match = Pattern.match(Line);
        if (!Match.hasMatch())
            return;
        QStringList Arguments;
        if (!Match.captured(5).isEmpty())
            for (const QString& Argument : Match.captured(5).split(QStringLiteral(", ")))
                Arguments << Argument.trimmed();
        FMessages << TMessage{!Match.captured(1).isEmpty(), Match.captured(2), Match.captured(3),
                              Match.captured(4), Arguments};
    }

    QByteArray FPending;
    QList<TMessage> FMessages;
    QStringList FReports;
};

QPoint Floor(QPointF P)
{
    return {int(std::floor(P.x())), int(std::floor(P.y()))};
}

// Where two pictures differ, in words; empty where they do not.
QString Difference(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return QStringLiteral("%1x%2 beside %3x%4")
            .arg(A.width())
            .arg(A.height())
            .arg(B.width())
            .arg(B.height());
    qsizetype Pixels = 0;
    QRect Within;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            if (A.pixel(X, Y) != B.pixel(X, Y)) {
                ++Pixels;
                Within |= QRect(X, Y, 1, 1);
            }
    if (Pixels == 0)
        return {};
    return QStringLiteral("%1 pixels differ, within %2x%3 at %4,%5")
        .arg(Pixels)
        .arg(Within.width())
        .arg(Within.height())
        .arg(Within.x())
        .arg(Within.y());
}

QString Text(std::optional<QPointF> P)
{
    return P ? QStringLiteral("%1,%2").arg(P->x()).arg(P->y()) : QStringLiteral("none");
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

    TVirtualSeat Seat;
    QTemporaryDir Cursors;
    QProcess Program;
    TTraffic Traffic;
    QJsonObject Node; // the program's window in sway's tree
    QRect Client;     // its client area on the output, which is also its surface
    bool LeftHeld = false, RightHeld = false;
    QSize StartOutput; // the output's size as the suite's compositor starts
    QSize Output;      // and as it is now

    QJsonObject FindWindow()
    {
        const QJsonDocument Tree = QJsonDocument::fromJson(Sway({"-t", "get_tree"}));
        QList<QJsonObject> Pending{Tree.object()};
        while (!Pending.isEmpty()) {
            const QJsonObject Candidate = Pending.takeLast();
            if (Candidate.value("pid").toInteger() == Program.processId() &&
                Candidate.value("app_id").toString() == QLatin1String("closed-curve"))
                return Candidate;
            for (const char* Children : {"nodes", "floating_nodes"})
                for (const QJsonValue Child : Candidate.value(Children).toArray())
                    Pending << Child.toObject();
        }
        return {};
    }

    bool Locate()
    {
        Node = FindWindow();
        if (Node.isEmpty())
            return false;
        const QRect Outer = RectOf(Node.value("rect").toObject());
        const QRect Inner = RectOf(Node.value("window_rect").toObject());
        Client = Inner.translated(Outer.topLeft());
        return Client.isValid();
    }

    QImage Screenshot(const QRect& Area)
    {
        const QString Geometry =
            QStringLiteral("%1,%2 %3x%4").arg(Area.x()).arg(Area.y()).arg(Area.width()).arg(Area.height());
        return QImage::fromData(RunTool(QStringLiteral("grim"), {"-t", "ppm", "-g", Geometry, "-"}), "PPM")
            .convertToFormat(QImage::Format_ARGB32);
    }

    QImage Panel()
    {
        Traffic.Read(Program);
        return Screenshot(QRect(Client.topLeft() + PanelOrigin, Client.size() - QSize(10, 45)));
    }

    // A second user's seat, seat1, whose pointer may be confined as the first's is. Sway makes a seat
    // when a command first names it.
    bool ConnectSecondSeat(TVirtualSeat& Second)
    {
        Sway({"seat", "seat1", "fallback", "false"});
        Sway({"seat", "seat1", "pointer_constraint", "enable"});
        return Second.Connect("seat1");
    }

    // Starts the program and waits for its window to show a settled picture.
    bool Start()
    {
        Traffic.Clear();
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QT_QPA_PLATFORM", "wayland");
        Environment.insert("WAYLAND_DEBUG", "client");
        Environment.insert("XCURSOR_PATH", Cursors.path());
        Environment.insert("XCURSOR_THEME", "invisible");
        Program.setProcessEnvironment(Environment);
        Program.setProcessChannelMode(QProcess::SeparateChannels);
        Program.start(QStringLiteral(CLOSED_CURVE_EXECUTABLE), {});
        if (!Program.waitForStarted())
            return false;
        // Sway floats the window, places it and frames it once it has mapped, one step at a time:
        // the window is found where it comes to rest.
        const auto Shown = [this] {
            if (!Locate() || Node.value("type").toString() != QLatin1String("floating_con"))
                return false;
            const QImage Image = Panel();
            return Image.pixel(150, 50) == Black && Image.pixel(0, 0) == White;
        };
        if (!WaitFor(Shown))
            return false;
        std::pair<QRect, QImage> Last{Client, Panel()};
        return WaitFor([&] {
            QTest::qWait(50);
            std::pair<QRect, QImage> Now{Locate() ? Client : QRect(), Panel()};
            return std::exchange(Last, Now) == Now;
        });
    }

    QPoint OnOutput(QPoint InPanel) const { return Client.topLeft() + PanelOrigin + InPanel; }

    void Press(uint32_t Button)
    {
        Seat.Button(Button, true);
        (Button == BTN_LEFT ? LeftHeld : RightHeld) = true;
    }

    void Release(uint32_t Button)
    {
        Seat.Button(Button, false);
        (Button == BTN_LEFT ? LeftHeld : RightHeld) = false;
    }

    // A left press on the point at Handle, held until the compositor confines the pointer.
    bool Grab(QPoint Handle)
    {
        Seat.MoveTo(OnOutput(Handle));
        const qsizetype Mark = Traffic.Mark();
        Press(BTN_LEFT);
        return WaitForMessage(Mark, false, "zwp_confined_pointer_v1", "confined");
    }

    bool WaitForMessage(qsizetype Since, bool Request, const QString& Interface, const QString& Name)
    {
        return WaitFor([&] {
            Traffic.Read(Program);
            return Traffic.Count(Since, Request, Interface, Name) > 0;
        });
    }

    // Moves the pointer and waits until the program has been told where it went.
    std::optional<QPointF> PointerAfter(const std::function<void()>& Move)
    {
        const qsizetype Mark = Traffic.Mark();
        Move();
        WaitFor([&] {
            Traffic.Read(Program);
            return Traffic.Count(Mark, false, "wl_pointer", "motion") +
                       Traffic.Count(Mark, false, "wl_pointer", "leave") >
                   0;
        });
        return Traffic.Pointer(Mark);
    }

    void Stop()
    {
        if (Program.state() == QProcess::NotRunning)
            return;
        Program.kill();
        Program.waitForFinished();
    }

    static QSize OutputSize()
    {
        const QJsonArray Outputs = QJsonDocument::fromJson(Sway({"-t", "get_outputs"})).array();
        return Outputs.size() == 1 ? RectOf(Outputs[0].toObject().value("rect").toObject()).size() : QSize();
    }

    // The output at Size, the observer filling it again.
    bool ResizeOutput(QSize Size)
    {
        Sway({"output", "HEADLESS-1", "resolution",
              QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height())});
        Output = OutputSize();
        return Output == Size && Seat.FitOutput(Size);
    }

    // The program's window fullscreen or back to its floating size, settled and found again.
    bool Fullscreen(bool On)
    {
        Sway({"[app_id=\"closed-curve\"]", "fullscreen", On ? "enable" : "disable"});
        const QSize Expected = On ? Output : QSize(364, 337);
        if (!WaitFor([&] { return Locate() && Client.size() == Expected; }))
            return false;
        QImage Last = Panel();
        return WaitFor([&] {
            QTest::qWait(50);
            QImage Now = Panel();
            return std::exchange(Last, Now) == Now && Now.size() == Expected - QSize(10, 45);
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Seat.Connect(), "the compositor offers no virtual pointer and keyboard");
        QVERIFY(!Sway({"-t", "get_version"}).isEmpty());
        QVERIFY(WriteInvisibleCursorTheme(Cursors.path() + QStringLiteral("/invisible")));
        StartOutput = Output = OutputSize();
        QVERIFY(StartOutput.isValid());
    }

    void cleanup()
    {
        if (LeftHeld)
            Release(BTN_LEFT);
        if (RightHeld)
            Release(BTN_RIGHT);
        Stop();
        Sway({"seat", "seat0", "pointer_constraint", "enable"});
        // A case that failed midway may leave the output turned or scaled.
        if (OutputSize() != StartOutput)
            Sway({"output", "HEADLESS-1", "transform", "normal", "scale", "1"});
        if (Output != StartOutput || OutputSize() != StartOutput)
            QVERIFY(ResizeOutput(StartOutput));
    }

    // Sway decorates the window itself: a caption and a frame, and no buttons.
    void opensWithItsCaptionAndSize()
    {
        QVERIFY(Start());
        QCOMPARE(Node.value("name").toString(), QString::fromUtf8("AddClosedCurve による閉じた曲線"));
        QCOMPARE(Client.size(), QSize(364, 337));
        QCOMPARE(RectOf(Node.value("geometry").toObject()).size(), QSize(364, 337));
        QCOMPARE(Node.value("shell").toString(), QStringLiteral("xdg_shell"));
        QCOMPARE(Node.value("border").toString(), QStringLiteral("normal")); // "csd" were Qt drawing it
    }

    // The window leaves its frame to the compositor: Qt says the window has no preference, never asks for
    // one side, and sway, choosing, decorates the window itself (mode 2, server-side), so that Qt draws
    // no frame of its own into the window's surface.
    void leavesItsDecorationsToTheCompositor()
    {
        QVERIFY(Start());
        Traffic.Read(Program);
        const QString Decoration = QStringLiteral("zxdg_toplevel_decoration_v1");
        QCOMPARE(Traffic.Count(0, true, "zxdg_decoration_manager_v1", "get_toplevel_decoration"), 1);
        QVERIFY(Traffic.Count(0, true, Decoration, "unset_mode") > 0);
        QCOMPARE(Traffic.Count(0, true, Decoration, "set_mode"), 0);
        QCOMPARE(Traffic.LastArguments(0, false, Decoration, "configure"), QStringList{"2"});
        QCOMPARE(Node.value("border").toString(), QStringLiteral("normal"));
        QCOMPARE(Client.size(), QSize(364, 337));
    }

    // The program paints with shared memory and has the compositor draw its frame: it loads no OpenGL
    // driver, neither Qt's EGL buffer integration nor Mesa behind it. (libEGL.so.1, libGLX and
    // libOpenGL, the vendor-neutral dispatchers QtGui itself links against, are in every Qt program and
    // load no driver until one is asked for.)
    void loadsNoGraphicsDriver()
    {
        QVERIFY(Start());
        QFile Maps(QStringLiteral("/proc/%1/maps").arg(Program.processId()));
        QVERIFY(Maps.open(QIODevice::ReadOnly));
        static const QRegularExpression Driver(QStringLiteral(
            R"(/(libEGL_|libGLESv|libgbm|libLLVM|libvulkan|libwayland-egl|libQt6WaylandEgl)[^/]*\.so|_dri\.so)"));
        QStringList Loaded;
        for (const QString& Line : QString::fromUtf8(Maps.readAll()).split(u'\n'))
            if (Driver.match(Line).hasMatch())
                Loaded << Line.section(u' ', -1);
        Loaded.removeDuplicates();
        QVERIFY2(Loaded.isEmpty(), qPrintable(Loaded.join(QStringLiteral(", "))));
    }

    void showsTheStartPicture()
    {
        QVERIFY(Start());
        const QImage Whole = Screenshot(Client);
        Whole.save(QStringLiteral(CLOSED_CURVE_SCREENSHOTS "/wayland-start.png"));
        CheckStartPicture(Panel(), Whole);
    }

    // Pushed past the panel's edge, the pointer stops on it: the compositor holds it, so moving back
    // moves the point at once. Positions are in the panel's pixels.
    void aHeldPointCannotLeaveThePanel_data()
    {
        QTest::addColumn<QPoint>("Handle");
        QTest::addColumn<bool>("Absolute");
        QTest::addColumn<QPoint>("Push");
        QTest::addColumn<QPoint>("Edge");
        QTest::addColumn<QPoint>("Back");

        QTest::newRow("relative, right")
            << QPoint(250, 150) << false << QPoint(300, 0) << QPoint(353, 150) << QPoint(-20, 0);
        QTest::newRow("relative, up and left")
            << QPoint(50, 150) << false << QPoint(-300, -300) << QPoint(0, 0) << QPoint(20, 20);
        QTest::newRow("absolute, below and right")
            << QPoint(150, 250) << true << QPoint(700, 450) << QPoint(353, 291) << QPoint(-20, -20);
        QTest::newRow("absolute, above")
            << QPoint(150, 50) << true << QPoint(150, -200) << QPoint(150, 0) << QPoint(0, 20);
    }

    void aHeldPointCannotLeaveThePanel()
    {
        QFETCH(QPoint, Handle);
        QFETCH(bool, Absolute);
        QFETCH(QPoint, Push);
        QFETCH(QPoint, Edge);
        QFETCH(QPoint, Back);

        QVERIFY(Start());
        const qsizetype Mark = Traffic.Mark();
        QVERIFY(Grab(Handle));
        const QRect Place = Picture::PanelPlace;
        QCOMPARE(Traffic.ConfineRegions(Mark),
                 QList<QStringList>({{QString::number(Place.x()), QString::number(Place.y()),
                                      QString::number(Place.width()), QString::number(Place.height())}}));

        const std::optional<QPointF> Pushed = PointerAfter([&] {
            if (Absolute)
                Seat.MoveTo(OnOutput(Push));
            else
                Seat.MoveBy(Push.x(), Push.y());
        });
        QVERIFY2(Pushed && Floor(*Pushed) == PanelOrigin + Edge, qPrintable(Text(Pushed)));
        QTRY_COMPARE(Panel().pixel(Edge), Black);

        const std::optional<QPointF> Returned = PointerAfter([&] { Seat.MoveBy(Back.x(), Back.y()); });
        QVERIFY2(Returned && Floor(*Returned) == PanelOrigin + Edge + Back, qPrintable(Text(Returned)));
        QTRY_COMPARE(Panel().pixel(Edge + Back), Black);
        Save(QStringLiteral("wayland-held-") +
             QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-').remove(','));

        // Up goes the button, and the pointer is free to leave the window.
        const qsizetype BeforeUp = Traffic.Mark();
        Release(BTN_LEFT);
        QVERIFY(WaitForMessage(BeforeUp, true, "zwp_confined_pointer_v1", "destroy"));
        Seat.MoveBy(Push.x() * 3, Push.y() * 3);
        QVERIFY(Seat.PointerOutside().has_value());
        QVERIFY(WaitForMessage(BeforeUp, false, "wl_pointer", "leave"));
    }

    // The output's mode changed after the start: the largest size the window tells the compositor is the
    // output's as it is now. (Sway keeps a floating window's frame on the output anyway, so a resize
    // would not show it.)
    void theLargestSizeFollowsTheOutput_data()
    {
        QTest::addColumn<QSize>("atStart");
        QTest::addColumn<QSize>("after");
        QTest::newRow("shrunk") << StartOutput << QSize(1024, 700);
        QTest::newRow("grown") << QSize(1024, 700) << StartOutput;
    }

    void theLargestSizeFollowsTheOutput()
    {
        QFETCH(QSize, atStart);
        QFETCH(QSize, after);
        QVERIFY(ResizeOutput(atStart));
        QVERIFY(Start());
        const auto LargestSize = [this] {
            Traffic.Read(Program);
            const QStringList Size = Traffic.LastRequest("xdg_toplevel", "set_max_size");
            return Size.size() == 2 ? QSize(Size[0].toInt(), Size[1].toInt()) : QSize();
        };
        QCOMPARE(LargestSize(), atStart);
        QVERIFY(ResizeOutput(after));
        QTRY_COMPARE(LargestSize(), after);
    }

    // The panel follows the window; the region the pointer is held to follows the panel.
    void theConfinementFollowsThePanelWhenTheWindowChangesSize()
    {
        QVERIFY(Start());
        QVERIFY(Grab({50, 150}));
        const qsizetype Mark = Traffic.Mark();
        // Sway keeps the window's middle where it was, but during a drag it reckons the pointer's place
        // from where the window lay at the press: the window goes back there.
        const QRect Before = Client;
        Sway({"[app_id=\"closed-curve\"]", "resize", "set", "328", "px", "312", "px,", "move", "absolute",
              "position", "300", "200"});
        QVERIFY(WaitFor([&] {
            return Locate() && Client.topLeft() == Before.topLeft() && Client.width() < Before.width() &&
                   Client.height() < Before.height();
        }));
        const QSize Smaller = Client.size() - QSize(10, 45);
        const QStringList Region{"5", "35", QString::number(Smaller.width()),
                                 QString::number(Smaller.height())};
        QVERIFY(WaitFor([&] {
            Traffic.Read(Program);
            const QList<QStringList> Regions = Traffic.ConfineRegions(Mark);
            return !Regions.isEmpty() && Regions.last() == Region;
        }));

        const QPoint Corner(Smaller.width() - 1, Smaller.height() - 1);
        const std::optional<QPointF> Pushed = PointerAfter([&] { Seat.MoveBy(3000, 3000); });
        QVERIFY2(Pushed && Floor(*Pushed) == PanelOrigin + Corner, qPrintable(Text(Pushed)));
        QTRY_COMPARE(Panel().pixel(Corner), Black);
    }

    void aRightPressGrabsNothing()
    {
        QVERIFY(Start());
        const QImage Before = Panel();
        Seat.MoveTo(OnOutput({150, 50}));
        const qsizetype Mark = Traffic.Mark();
        Press(BTN_RIGHT);
        const std::optional<QPointF> Moved = PointerAfter([&] { Seat.MoveBy(40, 30); });
        QVERIFY(Moved.has_value());
        Release(BTN_RIGHT);
        QTest::qWait(100);
        QCOMPARE(Panel(), Before);
        QCOMPARE(Traffic.Count(Mark, true, "zwp_pointer_constraints_v1", "confine_pointer"), 0);
    }

    // The compositor drops the confinement with the window; the program lets go of it too, and ends well.
    void closingTheWindowDuringADragFreesThePointer()
    {
        QVERIFY(Start());
        QVERIFY(Grab({150, 250}));
        const qsizetype Mark = Traffic.Mark();
        Sway({QStringLiteral("[pid=%1]").arg(Program.processId()), "kill"});
        QVERIFY(WaitFor([this] { return FindWindow().isEmpty(); }));
        QVERIFY(WaitForMessage(Mark, true, "zwp_confined_pointer_v1", "destroy"));

        Seat.MoveBy(3000, 3000);
        const std::optional<QPointF> Outside = Seat.PointerOutside();
        QVERIFY2(Outside && Floor(*Outside) == QPoint(1279, 799), qPrintable(Text(Outside)));

        // It may have ended already, seen while the suite waited above: waitForFinished would answer
        // false at once then.
        QVERIFY(Program.state() == QProcess::NotRunning || Program.waitForFinished(5000));
        QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.exitCode(), 0);
    }

    // Sway moves the pointer off every window when it reconfigures its outputs: the program hears the
    // pointer leave, and neither the release nor the confinement's end. The drag ends there, as when
    // the mouse is lost, and the pointer is free with the button up: pushed on from the panel's edge it
    // leaves the window, and from the panel's middle its first move reaches the program. (Before any
    // second seat is made: a reload that removes one ends every Qt client in sway 1.7.)
    void aReconfiguredOutputDuringADragFreesThePointer_data()
    {
        QTest::addColumn<QStringList>("Change");
        QTest::addColumn<QStringList>("Undo");
        QTest::addColumn<bool>("AtTheEdge");

        const QStringList Reload{"reload"}, Mode{"output", "HEADLESS-1", "resolution", "1024x768"},
            Turn{"output", "HEADLESS-1", "transform", "90"}, Scale{"output", "HEADLESS-1", "scale", "2"},
            Back{"output", "HEADLESS-1", "resolution", "1280x800", "transform", "normal", "scale", "1"};
        QTest::newRow("reload, at the edge") << Reload << QStringList() << true;
        QTest::newRow("reload, in the middle") << Reload << QStringList() << false;
        QTest::newRow("mode, at the edge") << Mode << Back << true;
        QTest::newRow("mode, in the middle") << Mode << Back << false;
        QTest::newRow("transform, at the edge") << Turn << Back << true;
        QTest::newRow("scale, at the edge") << Scale << Back << true;
        QTest::newRow("scale, in the middle") << Scale << Back << false;
    }

    void aReconfiguredOutputDuringADragFreesThePointer()
    {
        QFETCH(QStringList, Change);
        QFETCH(QStringList, Undo);
        QFETCH(bool, AtTheEdge);

        QVERIFY(Start());
        QVERIFY(Grab({250, 150}));
        const std::optional<QPointF> Held =
            PointerAfter([&] { Seat.MoveBy(AtTheEdge ? 300 : -80, AtTheEdge ? 0 : -5); });
        QVERIFY2(Held && Floor(*Held) == PanelOrigin + (AtTheEdge ? QPoint(353, 150) : QPoint(170, 145)),
                 qPrintable(Text(Held)));

        const qsizetype BeforeChange = Traffic.Mark();
        Sway(Change);
        QVERIFY(WaitForMessage(BeforeChange, false, "wl_pointer", "leave"));
        QVERIFY(WaitForMessage(BeforeChange, true, "zwp_confined_pointer_v1", "destroy"));
        Release(BTN_LEFT);
        if (!Undo.isEmpty())
            Sway(Undo);
        QVERIFY(WaitFor([this] { return OutputSize() == StartOutput && Seat.FitOutput(StartOutput); }));

        if (AtTheEdge) {
            Seat.MoveBy(1000, 0);
            const std::optional<QPointF> Outside = Seat.PointerOutside();
            QVERIFY2(Outside && Outside->x() >= 1000, qPrintable(Text(Outside)));
        } else {
            const qsizetype BeforeMove = Traffic.Mark();
            Seat.MoveBy(7, 3);
            QVERIFY(WaitFor([&] {
                Traffic.Read(Program);
                return Traffic.Count(BeforeMove, false, "wl_pointer", "motion") +
                           Traffic.Count(BeforeMove, false, "wl_pointer", "enter") >
                       0;
            }));
        }
        // The point stayed where the drag left it.
        QTRY_COMPARE(Panel().pixel(AtTheEdge ? QPoint(353, 150) : QPoint(170, 145)), Black);
    }

    // Many changes of size while a point is held, each with moves: the program follows them all, and
    // ends cleanly when the window is closed (a sanitizer build checks for leaks then).
    void manyResizesDuringADragEndCleanly()
    {
        QVERIFY(Start());
        QVERIFY(Grab({50, 150}));
        // Held in the panel's far corner, the pointer is moved by the compositor whenever the window
        // shrinks under it.
        for (int I = 0; I < 150; ++I) {
            const QSize Size(200 + (I * 37) % 400, 150 + (I * 53) % 350);
            Sway({"[app_id=\"closed-curve\"]", "resize", "set", QString::number(Size.width()), "px",
                  QString::number(Size.height()), "px"});
            Seat.MoveBy(3000, 3000);
            Traffic.Read(Program);
        }
        Release(BTN_LEFT);
        Sway({QStringLiteral("[pid=%1]").arg(Program.processId()), "kill"});
        QVERIFY(Program.state() == QProcess::NotRunning || Program.waitForFinished(20000));
        Traffic.Read(Program);
        QVERIFY2(Traffic.Reports().isEmpty(), qPrintable(Traffic.Reports().join('\n')));
        QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.exitCode(), 0);
    }

    // The release of a drag that sway ended never reaches the program, which Qt does not forget: the
    // next drag's end by sway must free the pointer all the same.
    void aSecondDragEndedByTheCompositorFreesThePointer()
    {
        QVERIFY(Start());
        QVERIFY(Grab({250, 150}));
        const qsizetype BeforeFirst = Traffic.Mark();
        Sway({"reload"});
        QVERIFY(WaitForMessage(BeforeFirst, true, "zwp_confined_pointer_v1", "destroy"));
        Release(BTN_LEFT);
        Seat.MoveTo({1279, 799});
        QVERIFY(Seat.PointerOutside().has_value());

        QVERIFY(Grab({150, 250}));
        const std::optional<QPointF> Held = PointerAfter([&] { Seat.MoveBy(0, 300); });
        QVERIFY2(Held && Floor(*Held) == PanelOrigin + QPoint(150, 291), qPrintable(Text(Held)));
        const qsizetype BeforeSecond = Traffic.Mark();
        Sway({"reload"});
        QVERIFY(WaitForMessage(BeforeSecond, false, "wl_pointer", "leave"));
        QVERIFY(WaitForMessage(BeforeSecond, true, "zwp_confined_pointer_v1", "destroy"));
        Release(BTN_LEFT);
        Seat.MoveBy(0, 1000);
        const std::optional<QPointF> Outside = Seat.PointerOutside();
        QVERIFY2(Outside && Outside->y() >= 790, qPrintable(Text(Outside)));
    }

    // Where the compositor does not confine the pointer, the pointer leaves the panel and the point
    // stays on its edge all the same.
    void withoutConfinementThePointStaysOnThePanel()
    {
        Sway({"seat", "seat0", "pointer_constraint", "disable"});
        QVERIFY(Start());
        Seat.MoveTo(OnOutput({250, 150}));
        const qsizetype Mark = Traffic.Mark();
        Press(BTN_LEFT);
        QVERIFY(WaitForMessage(Mark, true, "zwp_pointer_constraints_v1", "confine_pointer"));

        const std::optional<QPointF> Pushed = PointerAfter([&] { Seat.MoveBy(300, 0); });
        QVERIFY2(Pushed && Pushed->x() > 364, qPrintable(Text(Pushed)));
        QTRY_COMPARE(Panel().pixel(353, 150), Black);
        QVERIFY(Panel().pixel(250, 150) != Black);
        const std::optional<QPointF> Back = PointerAfter([&] { Seat.MoveBy(-20, 0); });
        QVERIFY2(Back && Back->x() > 364, qPrintable(Text(Back)));
        QTest::qWait(100);
        QCOMPARE(Panel().pixel(353, 150), Black);
        QCOMPARE(Traffic.Count(Mark, false, "zwp_confined_pointer_v1", "confined"), 0);
    }

    // A fast drag in a window as large as a 4K output: 2000 moves, as fast as the seat sends them. The
    // program must keep up: the last move shows on the screen within 1.5 s of being sent. That leaves
    // room for what a program without a backlog needs, a fraction of it: the compositor passing on the
    // moves it still holds, a frame or two (16 ms each) for the paint, the compositor's own frame, and
    // each look at the screen (some 50 ms), in the sanitizer build on a busy machine too (there it took
    // up to 626 ms). A program that paints and commits its whole window for every move falls behind by
    // 14 to 19 s, and shows the last move that much later. Then the screen
    // must show what a full paint of the same points shows.
    void aFastDragInAWindowAsLargeAsTheOutputKeepsUp()
    {
        QVERIFY(ResizeOutput({3840, 2160}));
        QVERIFY(Start());
        QVERIFY(Fullscreen(true));
        const QSize Field = Client.size() - QSize(10, 45);
        QVERIFY(Grab({150, 50}));

        // Twice round an ellipse over the whole panel, some 8 pixels a move, then to its middle: no
        // earlier place of the point and no other point lies within a handle's reach of it, so a black
        // handle there is the last move's.
        constexpr int Moves = 2000;
        const QPointF Middle(Field.width() / 2.0, Field.height() / 2.0);
        const QPoint Last = Middle.toPoint();
        Traffic.Read(Program);
        const qsizetype BeforeDrag = Traffic.Mark();
        QElapsedTimer Sending;
        Sending.start();
        for (int Move = 1; Move < Moves; ++Move) {
            const double Angle = 4 * M_PI * Move / (Moves - 1);
            const QPointF At = Middle + QPointF(0.45 * Field.width() * std::cos(Angle),
                                                0.42 * Field.height() * std::sin(Angle));
            Seat.SendMoveTo(OnOutput(At.toPoint()));
            // The program's Wayland log, read on the way, so that it never waits to write it.
            if (Move % 16 == 0)
                QCoreApplication::processEvents();
        }
        Seat.SendMoveTo(OnOutput(Last));
        QElapsedTimer SinceLast;
        SinceLast.start();
        const qint64 SendingMs = Sending.elapsed();

        // Only the square of the last handle is looked at: a screenshot of the whole output takes long.
        const QRect Square(OnOutput(Last) - QPoint(5, 5), QSize(11, 11));
        const auto Shown = [&] {
            const QImage Image = Screenshot(Square);
            for (int Y = 0; Y < Image.height(); ++Y)
                for (int X = 0; X < Image.width(); ++X)
                    if (Image.pixel(X, Y) != Black)
                        return false;
            return !Image.isNull();
        };
        QVERIFY2(WaitFor(Shown, 60000), "the point never reached the last place it was moved to");
        const qint64 LagMs = SinceLast.elapsed();
        Traffic.Read(Program);
        qInfo("%d moves sent in %lld ms; the last showed %lld ms after it was sent; %lld surface commits "
              "from the first move on",
              Moves, SendingMs, LagMs, qlonglong(Traffic.Count(BeforeDrag, true, "wl_surface", "commit")));

        Release(BTN_LEFT);
        QTest::qWait(100);
        const QImage Dragged = Panel();
        QCOMPARE(Dragged.pixel(Last), Black);
        QVERIFY(Dragged.pixel(150, 50) != Black);
        // Back to its own size and full again: the window is painted afresh, all of it, at the same size.
        QVERIFY(Fullscreen(false));
        QVERIFY(Fullscreen(true));
        const QImage Full = Panel();
        const QString Differences = Difference(Dragged, Full);
        if (!Differences.isEmpty()) {
            Dragged.save(QStringLiteral(CLOSED_CURVE_SCREENSHOTS "/wayland-fast-drag.png"));
            Full.save(QStringLiteral(CLOSED_CURVE_SCREENSHOTS "/wayland-fast-drag-full-paint.png"));
        }
        QVERIFY2(Differences.isEmpty(), qPrintable(Differences));

        // Checked last, so that a program that falls behind still has its picture compared.
        QVERIFY2(LagMs <= 1500,
                 qPrintable(QStringLiteral("the last move showed %1 ms after it was sent").arg(LagMs)));
    }

    // A steady drag, at a hand's pace and far faster: the panel commits once per frame the compositor
    // shows, however many moves come in between (one more commit now and then, for a change that can
    // still reach the frame, is allowed).
    void aSteadyDragCommitsOncePerShownFrame_data()
    {
        QTest::addColumn<int>("MovesPerSecond");
        QTest::newRow("1000 moves a second") << 1000;
        QTest::newRow("8000 moves a second") << 8000;
    }

    void aSteadyDragCommitsOncePerShownFrame()
    {
        QFETCH(int, MovesPerSecond);
        QVERIFY(Start());
        QVERIFY(Grab({150, 50}));
        Traffic.Read(Program);
        const QString Surface = Traffic.PanelSurface();
        QVERIFY2(!Surface.isEmpty(), "the panel has no surface of its own");
        const qsizetype Mark = Traffic.Mark();
        QElapsedTimer Sending;
        Sending.start();
        const int Moves = MovesPerSecond;
        for (int Move = 0; Move < Moves; ++Move) {
            while (Sending.nsecsElapsed() < qint64(Move) * 1000000000 / MovesPerSecond)
                ;
            const double Angle = 2 * M_PI * Move / 400;
            Seat.SendMoveTo(OnOutput(QPoint(150 + int(std::lround(60 * std::sin(Angle))),
                                            150 - int(std::lround(100 * std::cos(Angle))))));
            if (Move % 16 == 0)
                QCoreApplication::processEvents();
        }
        // A program that a loaded machine slows (the sanitizer build's above all) may still be catching up
        // when the moves end: its commits are counted once its traffic has rested, within ten seconds.
        int Commits = 0, Frames = 0;
        QElapsedTimer Catching;
        Catching.start();
        for (;;) {
            QTest::qWait(200);
            const std::pair<int, int> Before{Commits, Frames};
            Traffic.Read(Program);
            std::tie(Commits, Frames) = Traffic.CommitsAndFrames(Mark, Surface);
            if ((Frames > 10 && std::pair{Commits, Frames} == Before) || Catching.elapsed() > 10000)
                break;
        }
        qInfo("%d moves in %lld ms: %d panel commits, %d frames shown", Moves, Sending.elapsed(), Commits,
              Frames);
        QVERIFY2(Frames > 10, qPrintable(QStringLiteral("only %1 frames shown").arg(Frames)));
        QVERIFY2(Commits <= Frames * 11 / 10 + 1,
                 qPrintable(QStringLiteral("%1 panel commits for %2 frames shown").arg(Commits).arg(Frames)));
    }

    // A second user's seat presses on a handle: its pointer is the one held to the panel, and the first
    // seat's pointer, resting inside the panel, stays free to go.
    void aSecondSeatDragsWhileTheFirstMovesFreely()
    {
        TVirtualSeat Second;
        QVERIFY2(ConnectSecondSeat(Second), "the compositor has no seat1");
        QVERIFY(Start());
        Seat.MoveTo(OnOutput({200, 200}));
        Second.MoveTo(OnOutput({150, 50}));
        const qsizetype Mark = Traffic.Mark();
        Second.Button(BTN_LEFT, true);
        QVERIFY(WaitForMessage(Mark, false, "zwp_confined_pointer_v1", "confined"));
        const QStringList SecondPointers = Traffic.PointersOfSeat(QStringLiteral("seat1"));
        QVERIFY2(SecondPointers.contains(Traffic.ConfinedPointer(Mark)),
                 qPrintable(Traffic.ConfinedPointer(Mark) + QStringLiteral(" is no pointer of seat1's")));

        const qsizetype BeforePush = Traffic.Mark();
        Second.MoveBy(3000, 3000);
        QVERIFY(WaitFor([&] {
            Traffic.Read(Program);
            const std::optional<QPointF> At = Traffic.Pointer(BeforePush, SecondPointers);
            return At && Floor(*At) == PanelOrigin + QPoint(353, 291);
        }));
        QTRY_COMPARE(Panel().pixel(353, 291), Black);
        Seat.MoveTo({1279, 799});
        const std::optional<QPointF> First = Seat.PointerOutside();
        QVERIFY2(First && Floor(*First) == QPoint(1279, 799), qPrintable(Text(First)));

        const qsizetype BeforeUp = Traffic.Mark();
        Second.Button(BTN_LEFT, false);
        QVERIFY(WaitForMessage(BeforeUp, true, "zwp_confined_pointer_v1", "destroy"));
    }

    // Two seats' buttons that reach the program in one read (it is stopped while the compositor sends
    // them): the press on the handle decides whose pointer is held, whatever the first seat's right
    // button did in the same read.
    void twoSeatsInOneReadHoldThePointerThatPressedTheHandle_data()
    {
        QTest::addColumn<bool>("FirstPresses"); // else it lets go of the right button it held
        QTest::newRow("a press on each seat") << true;
        QTest::newRow("a release on one seat, a press on the other") << false;
    }

    void twoSeatsInOneReadHoldThePointerThatPressedTheHandle()
    {
        QFETCH(bool, FirstPresses);
        TVirtualSeat Second;
        QVERIFY2(ConnectSecondSeat(Second), "the compositor has no seat1");
        QVERIFY(Start());
        Seat.MoveTo(OnOutput({200, 200}));
        if (!FirstPresses)
            Press(BTN_RIGHT);
        Second.MoveTo(OnOutput({150, 50}));
        const qsizetype Mark = Traffic.Mark();
        const pid_t Pid = pid_t(Program.processId());
        ::kill(Pid, SIGSTOP);
        Second.Button(BTN_LEFT, true);
        if (FirstPresses)
            Press(BTN_RIGHT);
        else
            Release(BTN_RIGHT);
        ::kill(Pid, SIGCONT);

        QVERIFY(WaitForMessage(Mark, true, "zwp_pointer_constraints_v1", "confine_pointer"));
        QTest::qWait(100);
        Traffic.Read(Program);
        const QStringList SecondPointers = Traffic.PointersOfSeat(QStringLiteral("seat1"));
        QVERIFY2(SecondPointers.contains(Traffic.ConfinedPointer(Mark)),
                 qPrintable(Traffic.ConfinedPointer(Mark) + QStringLiteral(" is no pointer of seat1's")));
        QCOMPARE(Traffic.Count(Mark, true, "zwp_pointer_constraints_v1", "confine_pointer"), 1);
        Second.Button(BTN_LEFT, false);
    }

    // At 2.00 the first segment's midpoint lies at (250, 50), on the white field at the start tension.
    void typingATensionReshapesTheCurve()
    {
        QVERIFY(Start());
        QCOMPARE(Panel().pixel(250, 50), White);
        Seat.Key(KEY_LEFTCTRL, true);
        Seat.Tap(KEY_A);
        Seat.Key(KEY_LEFTCTRL, false);
        for (uint32_t Key : {KEY_BACKSPACE, KEY_2, KEY_0, KEY_0})
            Seat.Tap(Key);
        QTRY_COMPARE(Panel().pixel(250, 50), Red);
        Save(QStringLiteral("wayland-tension-200"));
        const QImage At200 = Panel();
        Seat.Tap(KEY_UP);
        QTRY_VERIFY(Panel() != At200);
    }

    // Where Qt draws the window's frame itself (sway asked for a client-side one), the window's surface
    // holds the frame too: the pointer is held to the panel where it lies on that surface. Pushed right
    // and down from the right handle it stops on the panel's last column and row.
    void aFrameOfTheProgramsOwnHoldsThePointerToThePanel()
    {
        Sway({"for_window", "[app_id=\"closed-curve\"]", "border", "csd"});
        const auto NoLongerClientSide = qScopeGuard([] {
            Sway({"for_window", "[app_id=\"closed-curve\"]", "border", "normal"});
        });
        Traffic.Clear();
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QT_QPA_PLATFORM", "wayland");
        Environment.insert("WAYLAND_DEBUG", "client");
        Environment.insert("XCURSOR_PATH", Cursors.path());
        Environment.insert("XCURSOR_THEME", "invisible");
        // Where the compositor offers to draw frames, the program has Qt draw none of its own unless the
        // user says otherwise, as here (0: Qt may draw one), so that a client-side frame is what a
        // compositor without the offer (GNOME's) gets.
        Environment.insert("QT_WAYLAND_DISABLE_WINDOWDECORATION", "0");
        Program.setProcessEnvironment(Environment);
        Program.start(QStringLiteral(CLOSED_CURVE_EXECUTABLE), {});
        QVERIFY(Program.waitForStarted());
        // The panel found on the output by its top handle, the first whole black square from the top.
        QPoint Panel;
        QVERIFY(WaitFor([&] {
            if (!Locate())
                return false;
            const QImage Window = Screenshot(Client);
            for (int Y = 0; Y + 11 <= Window.height(); ++Y)
                for (int X = 0; X + 11 <= Window.width(); ++X) {
                    bool Square = true;
                    for (int DY = 0; DY < 11 && Square; ++DY)
                        for (int DX = 0; DX < 11 && Square; ++DX)
                            Square = Window.pixel(X + DX, Y + DY) == Black;
                    if (Square) {
                        Panel = Client.topLeft() + QPoint(X + 5, Y + 5) - QPoint(150, 50);
                        return true;
                    }
                }
            return false;
        }));
        QTest::qWait(300);
        // The frame takes its room from the window's size that sway gives: the panel is smaller, and
        // ends where the window's face begins.
        const QImage Shown = Screenshot(QRect(Panel, QSize(600, 600)));
        const auto OnPanel = [&](int X, int Y) {
            const QRgb Pixel = Shown.pixel(X, Y);
            return Pixel == White || Pixel == Red || Pixel == Black;
        };
        QSize Size(0, 0);
        while (Size.width() < Shown.width() && OnPanel(Size.width(), 2))
            Size.rwidth()++;
        while (Size.height() < Shown.height() && OnPanel(2, Size.height()))
            Size.rheight()++;
        QVERIFY2(Size.width() > 260 && Size.height() > 160,
                 qPrintable(QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height())));

        Seat.MoveTo(Panel + QPoint(250, 150));
        const qsizetype Mark = Traffic.Mark();
        Press(BTN_LEFT);
        QVERIFY(WaitForMessage(Mark, false, "zwp_confined_pointer_v1", "confined"));
        const std::optional<QPointF> Pressed = Traffic.Pointer(0);
        QVERIFY(Pressed);
        const QPoint Frame = Floor(*Pressed) - QPoint(250, 150) - PanelOrigin;
        QVERIFY2(Frame != QPoint(0, 0), "Qt drew no frame of its own");

        const std::optional<QPointF> Right = PointerAfter([&] { Seat.MoveBy(300, 0); });
        const QPoint Corner(Size.width() - 1, Size.height() - 1);
        QVERIFY2(Right && Floor(*Right) - Floor(*Pressed) == QPoint(Corner.x() - 250, 0),
                 qPrintable(Text(Right)));
        const std::optional<QPointF> Down = PointerAfter([&] { Seat.MoveBy(0, 300); });
        QVERIFY2(Down && Floor(*Down) - Floor(*Pressed) == Corner - QPoint(250, 150), qPrintable(Text(Down)));
    }

private:
    void Save(const QString& Name)
    {
        Screenshot(Client).save(QStringLiteral(CLOSED_CURVE_SCREENSHOTS "/") + Name + QStringLiteral(".png"));
    }
};

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
