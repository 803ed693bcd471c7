#pragma once
// Inside the layer only: the screen painter on a Wayland compositor. A control inside a window paints
// into a sub-surface of its own, once a frame, at the latest moment that still reaches the compositor's
// next frame: changes between two frames merge, and none waits behind another.

#include "platform/drawing/DisplayList.h"
#include "platform/forms/BackingStorePainter.h"
#include "platform/forms/ScreenPainter.h"
#include "platform/forms/WaylandFrameClock.h"
#include "platform/forms/WaylandSurface.h"

#include <QTimer>
#include <memory>
#include <optional>

class TWaylandPresenter final : public TScreenPainter
{
public:
    TWaylandPresenter(QWidget& Widget, TRecorder Record);
    ~TWaylandPresenter() override;

    void Repaint() override;
    void Invalidate() override;
    void Paint(QPainter& Painter, const QRegion& Region) override;
    void Hidden() override;

private:
    using TClock = TFrameClock::TClock;

    bool OwnSurface();
    void FollowTheScreensRefresh();
    void ScheduleFrame();
    void ShowNewest();
    void FrameShown();
    void Presented(TClock::time_point When, TClock::duration Refresh);
    TDisplayList Recorded();

    QWidget& FWidget;
    TRecorder FRecord;
    // Qt's own buffers, where the widget has no surface of its own (yet, or for good).
    TBackingStorePainter FQtBuffers;

    // The widget's own surface, and whether its picture is older than the control's.
    std::unique_ptr<TWaylandSurface> FSurface;
    bool FSurfaceRefused = false;
    bool FDirty = false;
    TFrameClock FClock;
    // Whether the compositor tells when it presents frames; else their callbacks' coming is the clock.
    bool FPresentationTimes = false;
    // The frame the last paint went for.
    std::optional<TClock::time_point> FTargetFrame;
    // Also the context of the watches on the screen's refresh rate and on the window's screen.
    QTimer FFrameTimer;
    QMetaObject::Connection FRefreshWatch;
    QMetaObject::Connection FScreenWatch;
};
