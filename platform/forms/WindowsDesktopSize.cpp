#include "platform/forms/SystemDesktopSize.h"

// Windows' desktop is the screens Qt reports, and Qt tells of their changes.
QSize SystemDesktopSize(const QWidget&)
{
    return {};
}

void WatchSystemDesktopSize(QObject*, std::function<void()>) {}
