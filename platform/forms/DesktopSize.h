#pragma once
// Inside the layer only: how large the desktop is that a window can be on, and word of each change.

#include <QSize>
#include <functional>

class QObject;
class QWidget;

// On X11 the size of the window's root window: RandR can change it (xrandr --fb) without changing any
// of the screens Qt reports. Elsewhere all of Qt's screens together.
QSize DesktopSize(const QWidget& Window);

// Calls Changed whenever the desktop may have changed size, for as long as Context lives.
void WatchDesktopSize(QObject* Context, std::function<void()> Changed);
