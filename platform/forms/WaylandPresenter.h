#pragma once
// Inside the layer only: the screen painter on a Wayland compositor. A control inside a window paints
// into a sub-surface of its own (TWaylandSurface), into buffers of its own (TWaylandBufferRing), once a
// frame, at the latest moment that still reaches the compositor's next frame (TWaylandFrameScheduler).
// Until the window has a surface, and where the compositor gives the control none, it paints into Qt's
// buffers, which keep their pixels.

#include "platform/drawing/DisplayList.h"
#include "platform/forms/BackingStorePainter.h"
#include "platform/forms/ScreenPainter.h"
#include "platform/forms/WaylandBufferRing.h"
#include "platform/forms/WaylandClock.h"
#include "platform/forms/WaylandCompositor.h"
#include "platform/forms/WaylandFrameScheduler.h"
#include "platform/forms/WaylandWindowBuffer.h"

#include <QObject>
#include <functional>
#include <memory>

class TWaylandPresenter final : public TScreenPainter, private TWaylandCompositor::TListener
{
public:
    // Makes the widget's own surface, which tells Listener what the compositor tells of it; none where
    // there can be none.
    using TSurfaceMaker = std::function<std::unique_ptr<TWaylandCompositor>(QWidget&, TListener&)>;

    // On the compositor Qt is connected to.
    TWaylandPresenter(QWidget& Widget, TRecorder Record);
    TWaylandPresenter(QWidget& Widget, TRecorder Record, TSurfaceMaker MakeSurface,
                      std::unique_ptr<TWaylandClock> Clock);
    ~TWaylandPresenter() override;

    void Repaint() override;
    void Invalidate() override;
    void Paint(QPainter& Painter, const QRegion& Region) override;
    void Hidden() override;

private:
    struct TSurface
    {
        TSurface(std::unique_ptr<TWaylandCompositor> Made, TWaylandClock& Clock,
                 TWaylandFrameScheduler::TPaint Paint);

        std::unique_ptr<TWaylandCompositor> Compositor;
        TWaylandBufferRing Ring;
        TWaylandFrameScheduler Scheduler;
    };

    bool OwnSurface();
    void FollowTheScreensRefresh();
    TWaylandFrameScheduler::TPainted PaintNewest();
    void GiveUpTheSurface();

    void FrameDone(uint32_t Millisecond) override;
    void Released(int Slot) override;
    void Presented(TWaylandCompositor::TTime When, std::chrono::nanoseconds Refresh) override;
    void Discarded() override;

    QWidget& FWidget;
    TRecorder FRecord;
    TSurfaceMaker FMakeSurface;
    std::unique_ptr<TWaylandClock> FClock;
    // Qt's own buffers, where the widget has no surface of its own (yet, or for good).
    TBackingStorePainter FQtBuffers;
    std::unique_ptr<TSurface> FSurface;
    // Qt's buffer for the window, into which the widget paints at each new size.
    std::unique_ptr<TWaylandWindowBuffer> FWindowBuffer;
    bool FSurfaceRefused = false;
    // The newest picture, recorded into storage kept from paint to paint.
    TDisplayList FFrame{QSize()};
    // The context of the watches on the screen's refresh rate and on the window's screen.
    QObject FWatches;
    QMetaObject::Connection FRefreshWatch;
    QMetaObject::Connection FScreenWatch;
};
