#pragma once
// Inside the layer only: the surface a control paints on during one paint. The drawing calls either go
// straight to its painter or, while a paint is being recorded, into the list.

#include "platform/Types.h"
#include "platform/drawing/DrawingCall.h"

class QPainter;
class TDisplayList;

struct TDeviceContext
{
    QPainter* Painter = nullptr;
    int Width = 0;
    int Height = 0;
    TDisplayList* Recording = nullptr;

    bool Usable() const;
    void Draw(TDrawingCall Call) const;
};
