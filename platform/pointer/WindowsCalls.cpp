/*
 * Turns the layer's plain edges and window numbers into Windows' own types and back.
 */
#include "platform/pointer/WindowsCalls.h"

#include <windows.h>

bool SystemClipCursor(const TScreenEdges* Edges)
{
    if (!Edges)
        return ClipCursor(nullptr);
    const RECT Rect{Edges->Left, Edges->Top, Edges->Right, Edges->Bottom};
    return ClipCursor(&Rect);
}

bool SystemWindowRect(uintptr_t Window, TScreenEdges& Edges)
{
    RECT Rect{};
    if (!GetWindowRect(reinterpret_cast<HWND>(Window), &Rect))
        return false;
    // Written only after the call succeeds, so a failure leaves the caller's Edges as they were.
    Edges = {Rect.left, Rect.top, Rect.right, Rect.bottom};
    return true;
}
