#include "platform/forms/BackingStorePainter.h"

// Qt's backing store on Windows keeps what was painted, and sends on only the region painted.
std::unique_ptr<TScreenPainter> TScreenPainter::For(QWidget& Widget, TRecorder Record)
{
    return std::make_unique<TBackingStorePainter>(Widget, std::move(Record));
}
