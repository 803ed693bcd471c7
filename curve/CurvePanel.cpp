#include "curve/CurvePanel.h"

#include "curve/CurvePoints.h"
#include "curve/Handles.h"
#include "platform/GdiPlus.h"

namespace {

constexpr ARGB OpaqueWhite = 0xFFFFFFFF;
constexpr ARGB OpaqueRed = 0xFFFF0000;
constexpr ARGB OpaqueBlack = 0xFF000000;

} // namespace

TMyPanel::TMyPanel(TComponent* AOwner) : TPanel(AOwner) {}

void TMyPanel::SetCurveTension(float Value)
{
    if (Value == FCurveTension)
        return;
    FCurveTension = Value;
    Invalidate();
}

void TMyPanel::WMEraseBkgnd(TWMEraseBkgnd&) {}

void TMyPanel::Paint()
{
    TPanel::Paint();

    GpGraphics* Graphics = nullptr;
    GdipCreateFromHDC(Canvas()->Handle(), &Graphics);
    GdipGraphicsClear(Graphics, OpaqueWhite);

    GpPen* Pen = nullptr;
    GdipCreatePen1(OpaqueRed, 5.0f, UnitWorld, &Pen);
    GpSolidFill* Brush = nullptr;
    GdipCreateSolidFill(OpaqueBlack, &Brush);
    GpPath* Path = nullptr;
    GdipCreatePath(FillModeAlternate, &Path);

    GdipAddPathClosedCurve2I(Path, CurvePoints, CurvePointCount, FCurveTension);
    GdipDrawPath(Graphics, Pen, Path);

    GdipSetPenColor(Pen, OpaqueBlack);
    GdipSetPenWidth(Pen, 2.5f);
    for (const TPoint& Point : CurvePoints) {
        const TRect Square = HandleSquare(Point, FGrabSize);
        GdipDrawRectangleI(Graphics, Pen, Square.Left, Square.Top, Square.Width(), Square.Height());
        GdipFillRectangleI(Graphics, Brush, Square.Left, Square.Top, Square.Width(), Square.Height());
    }

    GdipDeleteGraphics(Graphics);
    GdipDeletePen(Pen);
    GdipDeleteBrush(Brush);
    GdipDeletePath(Path);
}
