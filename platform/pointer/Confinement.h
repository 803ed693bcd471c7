#pragma once
// Inside the layer only: holding the pointer inside a screen rectangle, one way per windowing system.

#include "platform/Types.h"

#include <xcb/xcb.h>

// The X11 way: a pointer grab confined to an input-only window over the rectangle.
namespace X11Confinement {
// True when the pointer really is held inside Rect.
bool Confine(xcb_connection_t* Connection, const TRect& Rect);
void Release(xcb_connection_t* Connection);
} // namespace X11Confinement
