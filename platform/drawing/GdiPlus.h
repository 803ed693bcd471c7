#pragma once
// The drawing calls the panel makes, by their flat names, painting on a control's device context.
// Integer coordinates name pixel centres; pens are centred on the line, with flat caps and mitred
// joins; nothing is anti-aliased. Every call returns a status, and a failed one draws nothing.

#include "platform/Types.h"

#include <cstdint>

// The flat interface's enumerations are 32-bit integers: a caller may pass any value, and the call checks it.
enum GpStatus : int32_t
{
    Ok = 0,
    InvalidParameter = 2,
    OutOfMemory = 3,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

enum GpUnit : int32_t
{
    UnitWorld = 0
};
enum GpFillMode : int32_t
{
    FillModeAlternate = 0
};

using ARGB = uint32_t;
using ULONG_PTR = uintptr_t;
using GpPoint = TPoint;

struct GpGraphics;
struct GpPen;
struct GpBrush
{
    ARGB Color = 0;
};
struct GpSolidFill : GpBrush
{
};
struct GpPath;

// What a start asks for: the library's interface version, and nothing else.
struct GdiplusStartupInput
{
    uint32_t GdiplusVersion = 1;
};

GpStatus GdiplusStartup(ULONG_PTR* Token, const GdiplusStartupInput* Input);
void GdiplusShutdown(ULONG_PTR Token);

GpStatus GdipCreateFromHDC(HDC DC, GpGraphics** Graphics);
GpStatus GdipDeleteGraphics(GpGraphics* Graphics);
GpStatus GdipGraphicsClear(GpGraphics* Graphics, ARGB Color);

GpStatus GdipCreatePen1(ARGB Color, float Width, GpUnit Unit, GpPen** Pen);
GpStatus GdipSetPenColor(GpPen* Pen, ARGB Color);
GpStatus GdipSetPenWidth(GpPen* Pen, float Width);
GpStatus GdipDeletePen(GpPen* Pen);

GpStatus GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush);
GpStatus GdipDeleteBrush(GpBrush* Brush);

GpStatus GdipCreatePath(GpFillMode FillMode, GpPath** Path);
// A closed cardinal spline through Points, Count of them, as one closed figure of the path.
GpStatus GdipAddPathClosedCurve2I(GpPath* Path, const GpPoint* Points, int Count, float Tension);
GpStatus GdipDeletePath(GpPath* Path);

GpStatus GdipDrawPath(GpGraphics* Graphics, GpPen* Pen, GpPath* Path);
GpStatus GdipDrawRectangleI(GpGraphics* Graphics, GpPen* Pen, int X, int Y, int Width, int Height);
GpStatus GdipFillRectangleI(GpGraphics* Graphics, GpBrush* Brush, int X, int Y, int Width, int Height);
