/*
 * Measures a widget's place on the screen through Qt, and holds one measurement shared
 * program-wide.
 */
#include "platform/pointer/Measured.h"

#include <QWidget>

TRect ScreenRect(const QWidget& Widget)
{
    const QPoint Origin = Widget.mapToGlobal(QPoint(0, 0));
    // Right and Bottom lie just past the widget: left 10, width 5 gives right 15.
    return {Origin.x(), Origin.y(), Origin.x() + Widget.width(), Origin.y() + Widget.height()};
}

TMeasured& LastMeasured()
{
    static TMeasured Measured;
    return Measured;
}
