#include "platform/forms/Controls.h"
#include "platform/pointer/Measured.h"
#include "platform/pointer/Pointer.h"

#include <QWidget>

// Apart from the confinement, so that a stand-in for ClipCursor can keep the real rectangles.
bool GetWindowRect(HWND Window, TRect* Rect)
{
    if (!Window || !Rect)
        return false;
    *Rect = ScreenRect(*Window->Widget());
    LastMeasured() = {Window->Widget(), *Rect};
    return true;
}

TRect ScreenRect(const QWidget& Widget)
{
    const QPoint Origin = Widget.mapToGlobal(QPoint(0, 0));
    return {Origin.x(), Origin.y(), Origin.x() + Widget.width(), Origin.y() + Widget.height()};
}

TMeasured& LastMeasured()
{
    static TMeasured Measured;
    return Measured;
}
