/*
 * Takes a window's desktop size from the system where it gives a valid one, else from Qt's
 * screens, and reports events that may change it.
 */
#include "platform/forms/DesktopSize.h"

#include "platform/forms/SystemDesktopSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QSize DesktopSize(const QWidget& Window)
{
    if (const QSize Size = SystemDesktopSize(Window); Size.isValid())
        return Size;
    const QScreen* Screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    // Two 1920x1080 screens side by side give 3840x1080; with no screen at all, Qt's own widget
    // maximum leaves the window unlimited.
    return Screen ? Screen->virtualSize() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void WatchDesktopSize(QObject* Context, std::function<void()> Changed)
{
    const auto WatchScreen = [Context, Changed](QScreen* Screen) {
        QObject::connect(Screen, &QScreen::virtualGeometryChanged, Context, Changed);
    };
    for (QScreen* Screen : QGuiApplication::screens())
        WatchScreen(Screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, Context,
                     [WatchScreen, Changed](QScreen* Screen) {
                         // The loop above reached only the screens present at the call.
                         WatchScreen(Screen);
                         Changed();
                     });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, Context, Changed);
    // Moved only here, last: the connections above needed their copies.
    WatchSystemDesktopSize(Context, std::move(Changed));
}
