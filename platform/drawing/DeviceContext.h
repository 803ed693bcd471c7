#pragma once
// Inside the layer only: the surface a control paints on during one paint, whose drawing calls are
// recorded into a list.

#include "platform/Types.h"
#include "platform/drawing/DrawingCall.h"

#include <span>

class TDisplayList;

struct TDeviceContext
{
    int Width = 0;
    int Height = 0;
    TDisplayList* Recording = nullptr;

    bool Usable() const { return Recording; }
    void Draw(const TDrawingCall& Call) const;
    void Stroke(ARGB Color, float PenWidth, std::span<const TFigure> Figures) const;
};
