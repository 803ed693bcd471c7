#pragma once
// What the Wayland suite and soak share to talk to their sway: its IPC through swaymsg, its tools, and the
// rectangles its tree gives.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// The tool's standard output; nothing where it did not end within 10 s.
inline QByteArray RunTool(const QString& Program, const QStringList& Arguments)
{
    QProcess Process;
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(10000)) {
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
