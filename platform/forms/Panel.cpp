/*
 * Draws the box as five filled rectangles on the canvas's device context, sized from that context,
 * and draws nothing without a context or area.
 */
#include "platform/forms/Panel.h"

#include "platform/drawing/DeviceContext.h"
#include "platform/forms/Conversions.h"
#include "platform/forms/Widgets.h"

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner, new TWindowWidget)
{
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::Paint()
{
    HDC DC = Canvas()->Handle();
    if (!DC)
        return;
    auto Fill = [DC](int X, int Y, int Width, int Height, TColor Color) {
        DC->Draw({.Kind = TDrawingCall::Fill,
                  .Color = ToQColor(Color).rgba(),
                  .X = X,
                  .Y = Y,
                  .Width = Width,
                  .Height = Height});
    };
    const int Width = DC->Width, Height = DC->Height;
    if (Width <= 0 || Height <= 0)
        return;
    Fill(0, 0, Width, 1, clBtnHighlight);
    Fill(0, 0, 1, Height, clBtnHighlight);
    // The shadow edges come after the highlights, so they take the top right and bottom left
    // corners.
    Fill(0, Height - 1, Width, 1, clBtnShadow);
    Fill(Width - 1, 0, 1, Height, clBtnShadow);
    // At 185 x 41 the face is 183 x 39.
    Fill(1, 1, Width - 2, Height - 2, Color());
}
