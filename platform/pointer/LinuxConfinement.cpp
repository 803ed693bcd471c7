// X11 and Wayland.
#include "platform/pointer/Confinement.h"
#include "platform/pointer/SystemConfinement.h"

#include <QGuiApplication>

// Picks the functions that hold the pointer by the name of Qt's platform, read afresh at each
// call; the tables are static, so the returned reference stays valid.
const TConfinement& Confinement()
{
    // No entry may be null: ClipCursor calls Release before it tries Confine, whose false makes it
    // fail.
    static const TConfinement None{[](QWindow*, const TRect&) { return false; }, [](const TRect&) {}, [] {},
                                   [] {}};
    static const TConfinement X11{X11Confinement::Confine, X11Confinement::Follow, X11Confinement::Reassert,
                                  X11Confinement::Release};
    // The compositor holds a granted confinement whatever other clients do.
    static const TConfinement Wayland{WaylandConfinement::Confine, WaylandConfinement::Follow, [] {},
                                      WaylandConfinement::Release};
    const QString Platform = QGuiApplication::platformName();
    if (Platform == QLatin1String("xcb"))
        return X11;
    // Matched by prefix, so that "wayland-egl" counts too.
    if (Platform.startsWith(QLatin1String("wayland")))
        return Wayland;
    return None;
}
