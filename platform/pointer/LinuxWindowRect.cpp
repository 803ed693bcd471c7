// X11 and Wayland: a control's rectangle is where Qt has put its widget.
#include "platform/forms/Controls.h"
#include "platform/pointer/Measured.h"
#include "platform/pointer/Pointer.h"

// Apart from the confinement, so that a stand-in for ClipCursor can keep the real rectangles.
bool GetWindowRect(HWND Window, TRect* Rect)
{
    if (!Window || !Rect)
        return false;
    *Rect = ScreenRect(*Window->Widget());
    LastMeasured() = {Window->Widget(), *Rect};
    return true;
}
