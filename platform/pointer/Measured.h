#pragma once
// Inside the layer only: a widget's rectangle on the screen, and the control whose rectangle
// GetWindowRect gave last, with that rectangle. A confinement to that rectangle follows that control,
// wherever the rectangle came from.

#include "platform/Types.h"

#include <QPointer>
#include <QWidget>

struct TMeasured
{
    QPointer<QWidget> Widget;
    TRect Rect{};
};

TMeasured& LastMeasured();

// The widget's pixels, in screen coordinates.
TRect ScreenRect(const QWidget& Widget);
