#include "platform/pointer/Pointer.h"

#include "platform/forms/Controls.h"
#include "platform/pointer/Confinement.h"

#include <QGuiApplication>

namespace {

xcb_connection_t* X11Connection()
{
    auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return X11 ? X11->connection() : nullptr;
}

} // namespace

bool GetWindowRect(HWND Window, TRect* Rect)
{
    if (!Window || !Rect)
        return false;
    const TPoint Origin = Window->ClientToScreen({0, 0});
    *Rect = {Origin.X, Origin.Y, Origin.X + Window->Width(), Origin.Y + Window->Height()};
    return true;
}

bool ClipCursor(const TRect* Rect)
{
    xcb_connection_t* C = X11Connection();
    if (!C)
        return false;
    X11Confinement::Release(C);
    return Rect ? X11Confinement::Confine(C, *Rect) : true;
}
