#pragma once
// Inside the layer only: how a widget's pictures reach the screen. It knows what the screen shows of the
// widget, so that a repaint paints only what changed, and it paces the paints to the display.
//
// A repaint, top to bottom: the control's paint is recorded as a list of drawing calls; the list is
// compared with what the screen shows; the calls are replayed only where the two differ; only that
// region goes to the display. On X11 that happens before Repaint returns. A Wayland compositor shows
// nothing before its next frame, so there the newest picture is painted once, just before that frame:
// changes between two frames merge, and none waits behind another.

#include "platform/drawing/DisplayList.h"
#include "platform/forms/WaylandSurface.h"

#include <QRegion>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QWidget;

// When the compositor shows its next frames, reckoned from when it told of the last ones.
class TFrameClock
{
public:
    using TClock = std::chrono::steady_clock;

    explicit TFrameClock(TClock::duration Period) : FPeriod(Period) {}
    // A frame came at When; Refresh, where the compositor tells it, is the period from then on.
    void Shown(TClock::time_point When, TClock::duration Refresh = {});
    // The latest moment a paint still reaches the first frame it can reach after Now; none while the
    // frames' rhythm is not known, as after a pause.
    std::optional<TClock::time_point> Deadline(TClock::time_point Now) const;
    // The first frame after Now; none while the rhythm is not known.
    std::optional<TClock::time_point> NextFrame(TClock::time_point Now) const;
    TClock::duration Period() const { return FPeriod; }

private:
    std::optional<TClock::time_point> FLast;
    TClock::duration FPeriod;
};

class TScreenPainter
{
public:
    using TRecorder = std::function<TDisplayList()>;

    TScreenPainter(QWidget& Widget, TRecorder Record);
    ~TScreenPainter();

    // The picture changed: painted where it differs from the screen, before returning on X11 and at
    // the next frame on Wayland.
    void Repaint();
    // The picture may have changed anywhere: painted once the loop is idle, or at the next frame.
    void Invalidate();
    // Qt asks for Region to be painted on Painter: an expose, a resize, the first show, or an image of
    // the widget (grab, render).
    void Paint(QPainter& Painter, const QRegion& Region);
    // The widget's window has left the screen, and with it the window's surface.
    void Hidden();

private:
    bool PaintsOnScreen(QPainter& Painter) const;
    bool OwnSurface();
    void FollowTheScreensRefresh();
    void PaintBackingStore(QPainter& Painter, const QRegion& Region);
    QRegion ChangedOnScreen(const TDisplayList& Frame) const;
    void ScheduleFrame();
    void ShowNewest();
    void FrameShown();
    void Presented(TFrameClock::TClock::time_point When, TFrameClock::TClock::duration Refresh);

    QWidget& FWidget;
    TRecorder FRecord;

    // X11 (and any platform whose backing store keeps its pixels): the screen shows FShown everywhere
    // but in FStale; before the first paint it shows nothing known. FNext is what Repaint recorded, with
    // where it differs from the screen, for the paint it asks Qt for.
    // the paint it asks Qt for.
    std::optional<TDisplayList> FShown;
    QRegion FStale;
    struct TRecorded
    {
        TDisplayList Frame;
        QRegion Changed;
    };
    std::optional<TRecorded> FNext;

    // Wayland: the widget's own surface, and whether its picture is older than the control's.
    std::unique_ptr<TWaylandSurface> FSurface;
    bool FSurfaceRefused = false;
    bool FDirty = false;
    TFrameClock FClock;
    // Whether the compositor tells when it presents frames; else their callbacks' coming is the clock.
    bool FPresentationTimes = false;
    // The frame the last paint went for.
    std::optional<TFrameClock::TClock::time_point> FTargetFrame;
    // Also the context of the watches on the screen's refresh rate and on the window's screen.
    QTimer FFrameTimer;
    QMetaObject::Connection FRefreshWatch;
    QMetaObject::Connection FScreenWatch;
};
