#pragma once
// Inside the layer only: the Windows calls the pointer's files make. windows.h names the same things as
// the layer does (HWND, HDC, DEFAULT_CHARSET, WM_ERASEBKGND, ...), as macros and types of its own, so
// only WindowsCalls.cpp includes it, and these take plain numbers.

#include <cstdint>

// The screen's edges, left, top, right and bottom, in pixels.
struct TScreenEdges
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// ClipCursor: the pointer held inside Edges, or free where none are given; true when the system agreed.
bool SystemClipCursor(const TScreenEdges* Edges);

// GetWindowRect: a native window's rectangle on the screen, the window given by Qt's WId of it.
bool SystemWindowRect(uintptr_t Window, TScreenEdges& Edges);
