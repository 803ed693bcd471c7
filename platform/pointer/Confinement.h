#pragma once
// Inside the layer only: holding the pointer inside a rectangle of the screen, one way per windowing
// system. Window is the program's window over the rectangle, which takes the pointer's events.

#include "platform/Types.h"

class QWindow;

// A pointer grab confined to an input-only window over the rectangle.
namespace X11Confinement {
// True when the pointer really is held inside Rect.
bool Confine(QWindow* Window, const TRect& Rect);
// The rectangle moved or changed size while the pointer is held: it is held to the new one.
void Follow(const TRect& Rect);
void Release();
} // namespace X11Confinement
