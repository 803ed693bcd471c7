#pragma once
// What a held point's move costs offscreen, through the panel's own paint: the pixels a repaint paints
// against those that really differ, the time, and the heap allocations of a steady drag.

#include <string>

struct TDamageFigures
{
    std::string Name;
    double PaintedPerChanged = 0; // NaN when a repaint did not give a full paint's picture
    double PaintedPerMove = 0;
    double ChangedPerMove = 0;
    double BoxPaintedPerMove = 0; // the stroke's control box and the handles, as repaints took before
    double MoveMicroseconds = 0;
    double BoxMoveMicroseconds = 0;
    double OurAllocationsPerMove = 0;
    double LibraryAllocationsPerMove = 0;
};

// How the held point moves: along the X drag benchmark's path (DragPath.h), or one pixel a move
// diagonally out and back.
enum class TMoves
{
    DragPath,
    OnePixel
};

// The start shape, or spread: the other three points in the panel's far corners.
TDamageFigures MeasureMoves(int Width, int Height, bool Spread, TMoves Moves);
