#include "curve/CurvePanel.h"

#include "curve/CurvePoints.h"
#include "curve/Handles.h"
#include "platform/drawing/GdiPlus.h"
#include "platform/pointer/Pointer.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr ARGB OpaqueWhite = 0xFFFFFFFF;
constexpr ARGB OpaqueRed = 0xFFFF0000;
constexpr ARGB OpaqueBlack = 0xFF000000;

// Two decimals, as the spin box's hundredths give them, and a point whatever the locale.
std::string TensionText(float Tension)
{
    char Text[64];
    const auto [End, Error] = std::to_chars(Text, Text + sizeof Text, Tension, std::chars_format::fixed, 2);
    return Error == std::errc() ? std::string(Text, End) : std::string();
}

std::string PointText(TPoint Point)
{
    // Built by appending: GCC 12 warns falsely of overlapping copies in "(" + std::string at -O3.
    std::string Text = "(";
    Text += std::to_string(Point.X);
    Text += ", ";
    Text += std::to_string(Point.Y);
    Text += ")";
    return Text;
}

} // namespace

TMyPanel::TMyPanel(TComponent* AOwner) : TPanel(AOwner)
{
    SetAccessibleRole(arPicture);
    SetAccessibleName({.English = "closed curve", .Japanese = "閉じた曲線"});
}

TUserText TMyPanel::AccessibleDescription() const
{
    TUserText Text{.English = "tension " + TensionText(FCurveTension) + "; points",
                   .Japanese = "張力 " + TensionText(FCurveTension) + "、点"};
    for (int32_t I = 0; I < CurvePointCount; ++I) {
        Text.English += (I == 0 ? " " : ", ") + PointText(CurvePoints[I]);
        Text.Japanese += (I == 0 ? " " : "、") + PointText(CurvePoints[I]);
    }
    return Text;
}

std::vector<TAccessiblePart> TMyPanel::AccessibleParts() const
{
    std::vector<TAccessiblePart> Handles;
    for (int32_t I = 0; I < CurvePointCount; ++I) {
        const std::string Number = std::to_string(I + 1);
        Handles.push_back({.Name = {.English = "point " + Number, .Japanese = "点 " + Number},
                           .Bounds = HandleOutline(CurvePoints[I], FGrabSize)});
    }
    return Handles;
}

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

void TMyPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    FPointNumber = -1;
    for (int32_t I = 0; I < CurvePointCount; ++I) {
        if (!PtInRect(HandleHitRect(CurvePoints[I], FGrabSize), {X, Y}))
            continue;
        FPointNumber = I;
        FMoveFlag = true;
        TRect Rect;
        GetWindowRect(Handle(), &Rect);
        ClipCursor(&Rect);
        break;
    }
}

void TMyPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TPanel::MouseMove(Shift, X, Y);
    if (!FMoveFlag || FPointNumber == -1)
        return;
    // A held point is one of the table's: only a press on a handle sets an index other than -1.
    VERIFY(FPointNumber >= 0 && FPointNumber < CurvePointCount);
    CurvePoints[FPointNumber] = ClampedToPanel(X, Y);
    Repaint();
}

void TMyPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TPanel::MouseUp(Button, Shift, X, Y);
    EndDrag();
}

void TMyPanel::WMCaptureChanged(TMessage& Message)
{
    TPanel::WMCaptureChanged(Message);
    EndDrag();
}

void TMyPanel::EndDrag()
{
    FMoveFlag = false;
    ClipCursor(nullptr);
}

// The confinement keeps the pointer on the panel wherever the windowing system honours it; where it
// is missing, refused, stale after the window moved, or dropped by another client's grab, this keeps
// the point there all the same. Inside the panel it changes nothing.
TPoint TMyPanel::ClampedToPanel(int X, int Y) const
{
    return {std::clamp(X, 0, std::max(ClientWidth() - 1, 0)),
            std::clamp(Y, 0, std::max(ClientHeight() - 1, 0))};
}
