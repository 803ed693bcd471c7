#include "platform/drawing/GdiPlus.h"

#include "platform/drawing/DeviceContext.h"
#include "platform/drawing/SanitizerMarks.h"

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

// Only ever stroked, never filled: the fill mode has nothing to act on. The first FigureCount figures are
// the path's; the rest keep their memory for the path's next use.
struct GpPath
{
    std::vector<TFigure> Figures;
    size_t FigureCount = 0;
};

namespace {

int StartCount = 0;

bool Started()
{
    return StartCount > 0;
}

// A deleted object waiting in a free list is still the allocator's memory, where the address sanitizer
// would see no fault in its use: under the sanitizer it is marked unusable until handed out again, so a
// call with a deleted object, or a second delete, stops as it would without the list. A path keeps its
// figures' memory for its next use: the leak checker reads no marked memory, so that part stays unmarked
// and its memory owned.
struct TMarked
{
    void* Start;
    size_t Size;
};

template <typename T> TMarked MarkedPart(T* Object)
{
    return {Object, sizeof(T)};
}

template <> TMarked MarkedPart(GpPath* Path)
{
    return {&Path->FigureCount, sizeof Path->FigureCount};
}

template <typename T> void MarkDeleted(T* Object)
{
    const TMarked Part = MarkedPart(Object);
    MarkUnusable(Part.Start, Part.Size);
}

template <typename T> void MarkInUse(T* Object)
{
    const TMarked Part = MarkedPart(Object);
    MarkUsable(Part.Start, Part.Size);
}

// The panel creates and deletes its graphics, pen, brush and path on every paint: a few deleted objects
// of each kind are kept and handed out again, so that a paint takes no memory.
template <typename T> class TFreeList
{
public:
    T* Take()
    {
        if (FCount == 0)
            return new (std::nothrow) T{};
        T* Object = FObjects[--FCount];
        MarkInUse(Object);
        return Object;
    }

    void Give(T* Object)
    {
        if (FCount == Capacity) {
            delete Object;
            return;
        }
        MarkDeleted(Object);
        FObjects[FCount++] = Object;
    }

private:
    static constexpr int Capacity = 4;
    T* FObjects[Capacity] = {};
    int FCount = 0;
};

template <typename T> TFreeList<T>& FreeList()
{
    static TFreeList<T> List;
    return List;
}

void Renew(GpGraphics& Graphics, const TDeviceContext& DC)
{
    Graphics.DC = DC;
}

void Renew(GpPen& Pen, ARGB Color, float Width)
{
    Pen = {Color, Width};
}

void Renew(GpSolidFill& Brush, ARGB Color)
{
    Brush.Color = Color;
}

// A path handed out again starts empty; its figures' memory stays.
void Renew(GpPath& Path)
{
    Path.FigureCount = 0;
}

template <typename T, typename... Args> GpStatus Create(T** Result, Args&&... Arguments)
{
    if (!Result)
        return InvalidParameter;
    *Result = nullptr;
    if (!Started())
        return GdiplusNotInitialized;
    T* Object = FreeList<T>().Take();
    if (!Object)
        return OutOfMemory;
    Renew(*Object, std::forward<Args>(Arguments)...);
    *Result = Object;
    return Ok;
}

template <typename T> GpStatus Delete(T* Object)
{
    if (!Object)
        return InvalidParameter;
    FreeList<T>().Give(Object);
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
    return Create(Brush, Color);
}

GpStatus GdipDeleteBrush(GpBrush* Brush)
{
    return Delete(static_cast<GpSolidFill*>(Brush));
}

GpStatus GdipCreatePath(GpFillMode, GpPath** Path)
{
    return Create(Path);
}

GpStatus GdipAddPathClosedCurve2I(GpPath* Path, const GpPoint* Points, int Count, float Tension)
{
    if (!Path || !Points || Count < 3)
        return InvalidParameter;
    if (Path->FigureCount == Path->Figures.size())
        Path->Figures.emplace_back();
    ClosedCardinalSegments(Points, Count, Tension, Path->Figures[Path->FigureCount++]);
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
    Graphics->DC.Stroke(Pen->Color, Pen->Width, std::span(Path->Figures.data(), Path->FigureCount));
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
