#include "platform/forms/ScreenPainter.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

// Which painter a widget gets is the windowing system's choice: see its WidgetSystem file.

bool TScreenPainter::PaintsOnScreen(const QWidget& Widget, QPainter& Painter)
{
    QBackingStore* Store = Widget.backingStore();
    return Store && Painter.paintEngine() && Painter.paintEngine()->paintDevice() == Store->paintDevice();
}
