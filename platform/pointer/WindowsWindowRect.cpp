// Windows: a control's rectangle is what the system says of the control's own window, which the control
// is given at the first call, as Qt draws its widgets into their window's surface until one is asked for.
#include "platform/forms/Controls.h"
#include "platform/pointer/Measured.h"
#include "platform/pointer/Pointer.h"
#include "platform/pointer/WindowsCalls.h"

#include <QWidget>

// Apart from the confinement, so that a stand-in for ClipCursor can keep the real rectangles.
bool GetWindowRect(HWND Window, TRect* Rect)
{
    if (!Window || !Rect)
        return false;
    QWidget* Widget = Window->Widget();
    TScreenEdges Edges;
    if (!SystemWindowRect(Widget->winId(), Edges))
        return false;
    *Rect = {Edges.Left, Edges.Top, Edges.Right, Edges.Bottom};
    LastMeasured() = {Widget, *Rect};
    return true;
}
