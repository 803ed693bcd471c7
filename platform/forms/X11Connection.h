#pragma once
// Inside the layer only: Qt's own connection to the X server.

#include <QGuiApplication>
#include <xcb/xcb.h>

// Null on any other platform, and before the toolkit is up.
inline xcb_connection_t* QtX11Connection()
{
    auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return X11 ? X11->connection() : nullptr;
}
