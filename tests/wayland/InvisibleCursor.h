#pragma once
// What the Wayland suite and soak share: a cursor theme that hides the pointer from screenshots.

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QString>

// A cursor theme whose arrow has not one visible pixel: screenshots show the panel under the pointer
// as the program painted it. An Xcursor file: header, one table entry, one 1 x 1 image.
inline bool WriteInvisibleCursorTheme(const QString& Folder)
{
    if (!QDir().mkpath(Folder + QStringLiteral("/cursors")))
        return false;
    QByteArray Bytes;
    QDataStream Out(&Bytes, QIODevice::WriteOnly);
    Out.setByteOrder(QDataStream::LittleEndian);
    constexpr quint32 Image = 0xfffd0002, NominalSize = 24, FileHeader = 16, TableEntry = 12;
    Out << quint32(0x72756358) << FileHeader << quint32(0x10000) << quint32(1);
    Out << Image << NominalSize << quint32(FileHeader + TableEntry);
    Out << quint32(36) << Image << NominalSize << quint32(1);                  // chunk header
    Out << quint32(1) << quint32(1) << quint32(0) << quint32(0) << quint32(0); // 1 x 1, hotspot, delay
    Out << quint32(0);                                                         // the one pixel, transparent
    for (const char* Name : {"left_ptr", "default", "xterm", "text", "ibeam"}) {
        QFile File(Folder + QStringLiteral("/cursors/") + QLatin1String(Name));
        if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
            return false;
    }
    return true;
}
