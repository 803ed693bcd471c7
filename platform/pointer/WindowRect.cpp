#include "platform/forms/Controls.h"
#include "platform/pointer/Measured.h"
#include "platform/pointer/Pointer.h"

// Apart from the confinement, so that a stand-in for ClipCursor can keep the real rectangles.
bool GetWindowRect(HWND Window, TRect* Rect)
{
    if (!Window || !Rect)
        return false;
    const TPoint Origin = Window->ClientToScreen({0, 0});
    *Rect = {Origin.X, Origin.Y, Origin.X + Window->Width(), Origin.Y + Window->Height()};
    LastMeasured() = {Window->Widget(), *Rect};
    return true;
}

TMeasured& LastMeasured()
{
    static TMeasured Measured;
    return Measured;
}
