#include "platform/forms/BackingStorePainter.h"
#include "platform/forms/WidgetSystem.h"

// Qt's backing store on Windows keeps what was painted, and sends on only the region painted.
std::unique_ptr<TScreenPainter> TScreenPainter::For(QWidget& Widget, TRecorder Record)
{
    return std::make_unique<TBackingStorePainter>(Widget, std::move(Record));
}

// Windows tells a window that lost a press it held (WM_CAPTURECHANGED), which Qt hands on.
bool LeavingEndsThePress(const QWindow&)
{
    return false;
}

// Only the program's own thread can destroy its windows on Windows.
void WatchWindowLoss(QWidget*, std::function<void()>) {}
