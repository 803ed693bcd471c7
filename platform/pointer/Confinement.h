#pragma once
// Inside the layer only: holding the pointer inside a rectangle of the screen, one way per windowing
// system. Window is the program's window over the rectangle, which takes the pointer's events.

#include "platform/Types.h"

class QWindow;

// A grab of the pointer that pressed, confined to an input-only child of the window over the rectangle.
namespace X11Confinement {
// True when the pointer really is held inside Rect.
bool Confine(QWindow* Window, const TRect& Rect);
// The rectangle moved or changed size while the pointer is held: it is held to the new one.
void Follow(const TRect& Rect);
// The pointer was seen outside the rectangle while held (another client's grab attempt lifts the
// server's confinement): it is held again, and so moved back inside.
void Reassert();
void Release();
} // namespace X11Confinement

// A oneshot confinement of the pointer to the rectangle's part of the window's surface, through the
// compositor's pointer-constraints protocol.
namespace WaylandConfinement {
// True when the compositor has been asked to hold the pointer inside Rect; it holds it from its answer
// on, which comes later, and not at all where it has no pointer constraints.
bool Confine(QWindow* Window, const TRect& Rect);
// The rectangle changed size while the pointer is held: it is held to the new one.
void Follow(const TRect& Rect);
void Release();
} // namespace WaylandConfinement
