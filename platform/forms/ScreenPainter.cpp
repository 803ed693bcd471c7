#include "platform/forms/ScreenPainter.h"

#include "platform/forms/BackingStorePainter.h"
#include "platform/forms/WaylandGlobals.h"
#include "platform/forms/WaylandPresenter.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

// On Wayland a control inside a window gets a surface of its own; a window keeps Qt's buffers.
std::unique_ptr<TScreenPainter> TScreenPainter::For(QWidget& Widget, TRecorder Record)
{
    if (QtWaylandDisplay() && !Widget.isWindow())
        return std::make_unique<TWaylandPresenter>(Widget, std::move(Record));
    return std::make_unique<TBackingStorePainter>(Widget, std::move(Record));
}

bool TScreenPainter::PaintsOnScreen(const QWidget& Widget, QPainter& Painter)
{
    QBackingStore* Store = Widget.backingStore();
    return Store && Painter.paintEngine() && Painter.paintEngine()->paintDevice() == Store->paintDevice();
}
