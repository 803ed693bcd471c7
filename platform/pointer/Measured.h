#pragma once
// Inside the layer only: the control whose rectangle GetWindowRect gave last, and that rectangle. A
// confinement to that rectangle follows that control, wherever the rectangle came from.

#include "platform/Types.h"

#include <QPointer>
#include <QWidget>

struct TMeasured
{
    QPointer<QWidget> Widget;
    TRect Rect{};
};

TMeasured& LastMeasured();
