/*
 * Passes drawing calls on to the recording list, or drops them when there is none.
 */
#include "platform/drawing/DeviceContext.h"

#include "platform/drawing/DisplayList.h"

void TDeviceContext::Draw(const TDrawingCall& Call) const
{
    if (Recording)
        Recording->Add(Call);
}

void TDeviceContext::Stroke(ARGB Color, float PenWidth, std::span<const TFigure> Figures) const
{
    // The list copies the figures before this returns.
    if (Recording)
        Recording->AddStroke(Color, PenWidth, Figures);
}
