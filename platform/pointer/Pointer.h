#pragma once
// Where the mouse pointer may go.

#include "platform/Types.h"

// The control's rectangle in screen coordinates.
bool GetWindowRect(HWND Window, TRect* Rect);

// Confines the pointer to Rect, or frees it when Rect is null. True when the pointer really is held
// inside Rect; where the windowing system offers no confinement the call does nothing and says so.
bool ClipCursor(const TRect* Rect);
