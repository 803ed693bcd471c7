#pragma once
// Inside the layer only: the desktop's size as the windowing system knows it where that can differ from
// Qt's screens. Each system has its file of these.

#include <QSize>
#include <functional>

class QObject;
class QWidget;

// Invalid where the system knows no size of its own for the window's desktop.
QSize SystemDesktopSize(const QWidget& Window);

// Calls Changed whenever that size may have changed, for as long as Context lives.
void WatchSystemDesktopSize(QObject* Context, std::function<void()> Changed);
