#pragma once
// The drag the X and the Wayland drag benchmarks both send: the point held, the handle that shows it, and
// the way it is moved along, all in panel pixels.

#include "tests/Picture.h"

struct TPixel
{
    int X;
    int Y;
    friend bool operator==(TPixel, TPixel) = default;
};

// The point pressed on, the first of the program's start points.
constexpr TPixel HeldPointStart{150, 50};

using Picture::HandleReach;
using Picture::HandleSide;

// The held point's way: one pixel a move along rows twelve pixels apart, so that each position is the only
// one with its handle there, and all of it above the other handles and inside the panel at its smallest.
struct TPath
{
    static constexpr int Left = 20;
    static constexpr int Length = 310;
    static constexpr int Top = 20;
    static constexpr int RowStep = 12;
    static constexpr int Rows = 10;
    static constexpr int Count = Length * Rows;

    static TPixel At(int Index) { return {Left + Index % Length, Top + RowStep * (Index / Length)}; }
    static int Row(int Index) { return Index / Length; }
};
static_assert(HandleSide < TPath::RowStep);
