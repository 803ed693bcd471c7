#include "platform/forms/WaylandWindowBuffer.h"

#include "platform/forms/WritablePages.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QRegion>
#include <QWidget>

TWaylandWindowBuffer::TWaylandWindowBuffer(QWidget& Window) : FWindow(Window)
{
    FWindow.installEventFilter(this);
}

// The window has its new size before Qt paints it there: the paint that follows finds the buffer made.
bool TWaylandWindowBuffer::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == &FWindow && Event->type() == QEvent::Resize)
        Prepare();
    return false;
}

// A paint of nothing has the backing store make its buffer for the size, and clear none of it; the
// pages come in here, so that the clear and the paint Qt does next write into memory that is there.
void TWaylandWindowBuffer::Prepare()
{
    QBackingStore* Store = FWindow.backingStore();
    if (!Store || !FWindow.isVisible() || Store->size() == FWindow.size())
        return;
    Store->resize(FWindow.size());
    Store->beginPaint(QRegion());
    QPaintDevice* Buffer = Store->paintDevice();
    if (Buffer && Buffer->devType() == QInternal::Image) {
        auto* Image = static_cast<QImage*>(Buffer);
        MakeWritable(const_cast<uchar*>(Image->constBits()), size_t(Image->sizeInBytes()));
    }
    Store->endPaint();
}
