// X11 and Wayland.
#include "platform/forms/BackingStorePainter.h"
#include "platform/forms/WaylandGlobals.h"
#include "platform/forms/WaylandPresenter.h"
#include "platform/forms/WidgetSystem.h"

#include <QWidget>

// On Wayland a control inside a window gets a surface of its own; a window keeps Qt's buffers, and so
// does every widget on X11, whose backing store keeps what was painted.
std::unique_ptr<TScreenPainter> TScreenPainter::For(QWidget& Widget, TRecorder Record)
{
    if (QtWaylandDisplay() && !Widget.isWindow())
        return std::make_unique<TWaylandPresenter>(Widget, std::move(Record));
    return std::make_unique<TBackingStorePainter>(Widget, std::move(Record));
}

// On X11 the pointer stays with a press until its release, whatever the window manager does.
bool LeavingEndsThePress(const QWindow&)
{
    return QtWaylandDisplay() != nullptr;
}
