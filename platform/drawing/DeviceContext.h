#pragma once
// Inside the layer only: the surface a control paints on during one paint.

#include "platform/Types.h"

class QPainter;

struct TDeviceContext
{
    QPainter* Painter = nullptr;
    int Width = 0;
    int Height = 0;
};
