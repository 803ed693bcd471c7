#pragma once
// What the Wayland suite and soak share to talk to their sway: its IPC through swaymsg, its tools, and the
// rectangles its tree gives.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// The tool's standard output; nothing where it did not end within the bound.
inline QByteArray RunTool(const QString& Program, const QStringList& Arguments, int BoundMs = 10000)
{
    QProcess Process;
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(BoundMs)) {
        Process.kill();
        Process.waitForFinished();
        return {};
    }
    return Process.readAllStandardOutput();
}

inline QByteArray Sway(const QStringList& Arguments)
{
    return RunTool(QStringLiteral("swaymsg"), Arguments);
}

// A rectangle of sway's tree: {"x", "y", "width", "height"}.
inline QRect RectOf(const QJsonObject& Object)
{
    return {Object.value("x").toInt(), Object.value("y").toInt(), Object.value("width").toInt(),
            Object.value("height").toInt()};
}

// The compositor's process, from its IPC socket's name (sway-ipc.UID.PID.sock); 0 where unknown.
inline int SwayPid()
{
    const QStringList Parts = QString::fromLocal8Bit(qgetenv("SWAYSOCK")).section('/', -1).split('.');
    return Parts.size() == 4 ? Parts[2].toInt() : 0;
}

// Sway's IPC answers within the tool's bound: a sway that does not, twice, has stopped answering.
inline bool SwayAnswers()
{
    for (int Try = 0; Try < 2; ++Try)
        if (!Sway({"-t", "get_version"}).isEmpty())
            return true;
    return false;
}
