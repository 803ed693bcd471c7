#pragma once
// Inside the layer only: how the windowing system Qt runs on holds the pointer inside a rectangle of the
// screen. Each system has its file that says which way that is.

#include "platform/Types.h"

class QWindow;

struct TConfinement
{
    // True when the pointer really is held inside Rect; Window is the program's window over it.
    bool (*Confine)(QWindow* Window, const TRect& Rect);
    // The rectangle moved or changed size while the pointer is held: it is held to the new one.
    void (*Follow)(const TRect& Rect);
    // The pointer was seen outside the rectangle while held: it is held again.
    void (*Reassert)();
    void (*Release)();
};

// Elsewhere (offscreen, say) nothing holds the pointer.
const TConfinement& Confinement();
