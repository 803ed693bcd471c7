#include "platform/drawing/GdiPlus.h"

#include "platform/drawing/DeviceContext.h"

#include <new>
#include <vector>

struct GpGraphics
{
    TDeviceContext DC;
};

struct GpPen
{
    ARGB Color;
    float Width;
};

// Only ever stroked, never filled: the fill mode has nothing to act on.
struct GpPath
{
    std::vector<TFigure> Figures;
};

namespace {

int StartCount = 0;

bool Started()
{
    return StartCount > 0;
}

template <typename T, typename... Args> GpStatus Create(T** Result, Args&&... Arguments)
{
    if (!Result)
        return InvalidParameter;
    *Result = nullptr;
    if (!Started())
        return GdiplusNotInitialized;
    *Result = new (std::nothrow) T{std::forward<Args>(Arguments)...};
    return *Result ? Ok : OutOfMemory;
}

template <typename T> GpStatus Delete(T* Object)
{
    if (!Object)
        return InvalidParameter;
    delete Object;
    return Ok;
}

bool Usable(const GpGraphics* Graphics)
{
    return Started() && Graphics && Graphics->DC.Usable();
}

} // namespace

GpStatus GdiplusStartup(ULONG_PTR* Token, const GdiplusStartupInput* Input)
{
    if (!Token || !Input)
        return InvalidParameter;
    if (Input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    *Token = static_cast<ULONG_PTR>(++StartCount);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR)
{
    if (StartCount > 0)
        --StartCount;
}

GpStatus GdipCreateFromHDC(HDC DC, GpGraphics** Graphics)
{
    if (!DC || !DC->Usable()) {
        if (Graphics)
            *Graphics = nullptr;
        return InvalidParameter;
    }
    return Create(Graphics, *DC);
}

GpStatus GdipDeleteGraphics(GpGraphics* Graphics)
{
    return Delete(Graphics);
}

GpStatus GdipGraphicsClear(GpGraphics* Graphics, ARGB Color)
{
    if (!Usable(Graphics))
        return InvalidParameter;
    Graphics->DC.Draw({.Kind = TDrawingCall::Clear, .Color = Color});
    return Ok;
}

GpStatus GdipCreatePen1(ARGB Color, float Width, GpUnit Unit, GpPen** Pen)
{
    if (Unit != UnitWorld) {
        if (Pen)
            *Pen = nullptr;
        return InvalidParameter;
    }
    return Create(Pen, Color, Width);
}

GpStatus GdipSetPenColor(GpPen* Pen, ARGB Color)
{
    if (!Pen)
        return InvalidParameter;
    Pen->Color = Color;
    return Ok;
}

GpStatus GdipSetPenWidth(GpPen* Pen, float Width)
{
    if (!Pen)
        return InvalidParameter;
    Pen->Width = Width;
    return Ok;
}

GpStatus GdipDeletePen(GpPen* Pen)
{
    return Delete(Pen);
}

GpStatus GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush)
{
    return Create(Brush, GpBrush{Color});
}

GpStatus GdipDeleteBrush(GpBrush* Brush)
{
    return Delete(static_cast<GpSolidFill*>(Brush));
}

GpStatus GdipCreatePath(GpFillMode, GpPath** Path)
{
    return Create(Path, std::vector<TFigure>{});
}

GpStatus GdipAddPathClosedCurve2I(GpPath* Path, const GpPoint* Points, int Count, float Tension)
{
    if (!Path || !Points || Count < 3)
        return InvalidParameter;
    Path->Figures.push_back(ClosedCardinalSegments(Points, Count, Tension));
    return Ok;
}

GpStatus GdipDeletePath(GpPath* Path)
{
    return Delete(Path);
}

GpStatus GdipDrawPath(GpGraphics* Graphics, GpPen* Pen, GpPath* Path)
{
    if (!Usable(Graphics) || !Pen || !Path)
        return InvalidParameter;
    Graphics->DC.Draw({.Kind = TDrawingCall::Stroke,
                       .Color = Pen->Color,
                       .PenWidth = Pen->Width,
                       .Figures = Path->Figures});
    return Ok;
}

GpStatus GdipDrawRectangleI(GpGraphics* Graphics, GpPen* Pen, int X, int Y, int Width, int Height)
{
    if (!Usable(Graphics) || !Pen)
        return InvalidParameter;
    Graphics->DC.Draw({.Kind = TDrawingCall::Outline,
                       .Color = Pen->Color,
                       .X = X,
                       .Y = Y,
                       .Width = Width,
                       .Height = Height,
                       .PenWidth = Pen->Width});
    return Ok;
}

GpStatus GdipFillRectangleI(GpGraphics* Graphics, GpBrush* Brush, int X, int Y, int Width, int Height)
{
    if (!Usable(Graphics) || !Brush)
        return InvalidParameter;
    Graphics->DC.Draw({.Kind = TDrawingCall::Fill,
                       .Color = Brush->Color,
                       .X = X,
                       .Y = Y,
                       .Width = Width,
                       .Height = Height});
    return Ok;
}
