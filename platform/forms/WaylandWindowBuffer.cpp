#include "platform/forms/WaylandWindowBuffer.h"

#include "platform/forms/WaylandGlobals.h"
#include "platform/forms/WritablePages.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <wayland-client.h>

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
    // The buffers of the old size that Qt let go of go to the compositor now, not with the new frame:
    // it gives their memory back (some 10 ms for 33 MB on headless sway) while the program paints,
    // rather than before it takes the frame.
    if (wl_display* Display = QtWaylandDisplay())
        wl_display_flush(Display);
    QPaintDevice* Buffer = Store->paintDevice();
    if (Buffer && Buffer->devType() == QInternal::Image) {
        auto* Image = static_cast<QImage*>(Buffer);
        MakeWritable(const_cast<uchar*>(Image->constBits()), size_t(Image->sizeInBytes()));
    }
    Store->endPaint();
}
