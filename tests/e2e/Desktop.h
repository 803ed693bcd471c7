#pragma once
// What the end-to-end suites do as a user and as other clients on the desktop: run xdotool, read the
// screen, reach the X server through Qt's connection, and start the real program and find its window.

#include "HandleFinder.h"
#include "RealProgram.h"
#include "XClient.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <optional>
#include <utility>

namespace Desktop {

using namespace RealProgram;

const QString Caption = QString::fromUtf8("AddClosedCurve による閉じた曲線");

// The program this build made, unless CLOSED_CURVE_PROGRAM names another build of it.
inline QString ProgramPath()
{
    const QString Other = qEnvironmentVariable("CLOSED_CURVE_PROGRAM");
    return Other.isEmpty() ? QStringLiteral(CLOSED_CURVE_EXECUTABLE) : Other;
}

inline QString Run(const QString& Program, const QStringList& Arguments,
                   const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(10000)) {
        Process.kill();
        Process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(Process.readAllStandardOutput()).trimmed();
}

inline QString Xdotool(const QStringList& Arguments,
                       const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
    return Run(QStringLiteral("xdotool"), Arguments, Environment);
}

// What an xdotool command prints with --shell: NAME=value lines.
inline QMap<QString, int>
ShellValues(const QStringList& Arguments,
            const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
    QMap<QString, int> Values;
    for (const QString& Line : Xdotool(Arguments, Environment).split('\n')) {
        const QStringList Pair = Line.split('=');
        if (Pair.size() == 2)
            Values[Pair[0]] = Pair[1].toInt();
    }
    return Values;
}

inline QRect ScreenGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

inline QImage Screenshot(const QRect& Area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, Area.x(), Area.y(), Area.width(), Area.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

inline QPoint MouseLocation()
{
    const QMap<QString, int> Values = ShellValues({"getmouselocation", "--shell"});
    return {Values["X"], Values["Y"]};
}

inline QPoint MoveMouseTo(QPoint To)
{
    Xdotool({"mousemove", QString::number(To.x()), QString::number(To.y())});
    return MouseLocation();
}

// The suite's own connection, which Qt made: the suite as another client beside the program.
inline XClient::TConnection& X()
{
    static XClient::TConnection Connection(
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    return Connection;
}

// Windows as xdotool names them.
inline xcb_window_t Id(const QString& Window)
{
    return xcb_window_t(Window.toUInt());
}

inline QRect WindowGeometry(const QString& Window)
{
    const XClient::TRectangle G = X().Geometry(Id(Window));
    return {G.X, G.Y, G.Width, G.Height};
}

struct TProperty
{
    QByteArray Type; // the name of its type atom
    QByteArray Value;
};

inline TProperty ReadProperty(const QString& Window, const char* Name)
{
    const std::optional<XClient::TProperty> Read =
        X().Property(Id(Window), X().Atom(Name), XCB_GET_PROPERTY_TYPE_ANY, 4096);
    if (!Read)
        return {};
    return {QByteArray::fromStdString(X().AtomName(Read->Type)), QByteArray::fromStdString(Read->Value)};
}

// The handles read from a picture of the panel.
inline HandleFinder::TReading ReadHandles(const QImage& Panel)
{
    return HandleFinder::Read(HandleFinder::TBlackPixels(
        Panel.width(), Panel.height(), [&Panel](int X, int Y) { return Panel.pixel(X, Y) == Black; }));
}

// The real program, started afresh, with its window found and its first picture settled.
class TProgram
{
public:
    QProcess Process;
    QString Window;
    QRect Client;

    ~TProgram() { Stop(); }

    bool Start(const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
    {
        Process.setProcessChannelMode(QProcess::ForwardedChannels);
        Process.setProcessEnvironment(Environment);
        Process.start(ProgramPath(), {});
        if (!Process.waitForStarted())
            return false;
        // Looked for again until found: a search that meets a window going away as it walks the tree (a
        // window manager's frames come and go) ends with nothing.
        const QStringList Search = {"search", "--onlyvisible", "--pid", QString::number(Process.processId())};
        if (!WaitFor([&] {
                Window = Xdotool(Search, Environment).split('\n').last();
                return !Window.isEmpty();
            }))
            return false;
        // Painted where the window is now, since a window manager may still be placing it: the start
        // picture's top handle on the white field.
        if (!WaitFor([this] {
                Client = WindowGeometry(Window);
                const QImage Now = Panel();
                return Now.pixel(150, 50) == Black && Now.pixel(0, 0) == White;
            }))
            return false;
        return Settle();
    }

    // Waits until the window stays where it is and two pictures of its panel a moment apart are the same.
    bool Settle()
    {
        QImage Last = Panel();
        return WaitFor([this, &Last] {
            QTest::qWait(100);
            const QRect Was = std::exchange(Client, WindowGeometry(Window));
            const QImage Now = Panel();
            return std::exchange(Last, Now) == Now && Was == Client;
        });
    }

    QRect PanelOnScreen() const
    {
        return {Client.topLeft() + PanelOrigin, QSize(Client.width() - 10, Client.height() - 45)};
    }

    // The panel alone, since the spin box's caret blinks.
    QImage Panel() const { return Screenshot(PanelOnScreen()); }

    // A left press on the point at Handle, followed by a small move that shows the drag has begun.
    bool GrabHandle(QPoint Handle)
    {
        const QPoint At = PanelOnScreen().topLeft() + Handle;
        const QImage Before = Panel();
        Xdotool({"mousemove", QString::number(At.x()), QString::number(At.y())});
        Xdotool({"mousedown", "1"});
        Xdotool({"mousemove", QString::number(At.x() + 1), QString::number(At.y() + 1)});
        return WaitFor([this, &Before] { return Panel() != Before; });
    }

    // Puts the window where it is and as large as it is, as another client would, and waits for it.
    bool Configure(QRect Geometry)
    {
        Xdotool({"windowmove", Window, QString::number(Geometry.x()), QString::number(Geometry.y())});
        Xdotool(
            {"windowsize", Window, QString::number(Geometry.width()), QString::number(Geometry.height())});
        if (!WaitFor([this, Geometry] { return WindowGeometry(Window) == Geometry; }))
            return false;
        Client = Geometry;
        return true;
    }

    void Stop()
    {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.kill();
        Process.waitForFinished();
    }
};

} // namespace Desktop
