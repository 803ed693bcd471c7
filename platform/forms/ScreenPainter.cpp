#include "platform/forms/ScreenPainter.h"

#include "platform/forms/WaylandGlobals.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

using TClock = TFrameClock::TClock;

// Frames closer together than this are more than the toolkit's millisecond timers can aim at.
constexpr auto FastFrames = std::chrono::milliseconds(8);

// How long before a frame the compositor has to have a paint for it to show in that frame: the paint
// itself takes a fraction of this, the rest is the timer's wakeup and the way through the compositor
// (measured on sway at 60 Hz: with 1 ms most paints missed their frame, with 2 ms some did, with 4 ms
// none). At high refresh rates a quarter of a frame, so that a paint still goes for the next one.
TClock::duration MarginBefore(TClock::duration Period)
{
    return std::min<TClock::duration>(std::chrono::microseconds(4000), Period / 4);
}

TClock::duration PeriodOf(const QScreen* Screen)
{
    const double Hertz = Screen && Screen->refreshRate() >= 1 ? Screen->refreshRate() : 60;
    return std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(1 / Hertz));
}

QRegion Whole(const TDisplayList& Frame)
{
    return QRegion(0, 0, Frame.Surface().width(), Frame.Surface().height());
}

} // namespace

// The compositor's own refresh period is the period: the screen's refresh rate that Qt reports can be
// stale, and intervals shorter than half the period would be taken for noise. Without one, the period
// follows the intervals; those far from it are gaps, frames in which nothing was painted, and say
// nothing of it.
void TFrameClock::Shown(TClock::time_point When, TClock::duration Refresh)
{
    if (Refresh > TClock::duration::zero())
        FPeriod = Refresh;
    else if (FLast) {
        const TClock::duration Interval = When - *FLast;
        if (Interval > FPeriod / 2 && Interval < FPeriod * 3 / 2)
            FPeriod = (FPeriod * 7 + Interval) / 8;
    }
    FLast = When;
}

std::optional<TClock::time_point> TFrameClock::NextFrame(TClock::time_point Now) const
{
    if (!FLast || Now - *FLast > 4 * FPeriod)
        return std::nullopt;
    TClock::time_point Frame = *FLast + FPeriod;
    while (Frame <= Now)
        Frame += FPeriod;
    return Frame;
}

std::optional<TClock::time_point> TFrameClock::Deadline(TClock::time_point Now) const
{
    if (!FLast || Now - *FLast > 4 * FPeriod)
        return std::nullopt;
    TClock::time_point Frame = *FLast + FPeriod;
    const TClock::duration Margin = MarginBefore(FPeriod);
    while (Frame - Margin <= Now)
        Frame += FPeriod;
    return Frame - Margin;
}

TScreenPainter::TScreenPainter(QWidget& Widget, TRecorder Record)
    : FWidget(Widget), FRecord(std::move(Record)), FClock(PeriodOf(nullptr))
{
    FFrameTimer.setSingleShot(true);
    FFrameTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FFrameTimer, &QTimer::timeout, [this] { ShowNewest(); });
}

TScreenPainter::~TScreenPainter() = default;

// Qt also paints widgets into images of their own (grab, render); only its backing store is the screen.
bool TScreenPainter::PaintsOnScreen(QPainter& Painter) const
{
    QBackingStore* Store = FWidget.backingStore();
    return Store && Painter.paintEngine() && Painter.paintEngine()->paintDevice() == Store->paintDevice();
}

// On Wayland a control inside a window gets a surface of its own, once its window has one.
bool TScreenPainter::OwnSurface()
{
    if (FSurface)
        return true;
    if (FSurfaceRefused || FWidget.isWindow() || !FWidget.isVisible() || !QtWaylandDisplay())
        return false;
    FSurface = TWaylandSurface::Over(
        FWidget, {.FrameShown = [this] { FrameShown(); },
                  .BufferFree = [this] { ShowNewest(); },
                  .Presented = [this](auto When, auto Refresh) { Presented(When, Refresh); }});
    if (FSurface)
        FollowTheScreensRefresh();
    return FSurface != nullptr;
}

// Qt may learn the screen's refresh rate only after the surface is made (it reads 60 Hz until then),
// and a window can move to a screen of another rate. Frame callbacks alone would never correct a period
// too long: each paint then comes only every few frames, and the callbacks come as far apart.
void TScreenPainter::FollowTheScreensRefresh()
{
    const auto Restart = [this] { FClock = TFrameClock(PeriodOf(FWidget.screen())); };
    Restart();
    QObject::disconnect(FRefreshWatch);
    if (QScreen* Screen = FWidget.screen())
        FRefreshWatch = QObject::connect(Screen, &QScreen::refreshRateChanged, &FFrameTimer, Restart);
    if (!FScreenWatch)
        if (QWindow* Window = FWidget.window()->windowHandle())
            FScreenWatch = QObject::connect(Window, &QWindow::screenChanged, &FFrameTimer,
                                            [this] { FollowTheScreensRefresh(); });
}

void TScreenPainter::Repaint()
{
    if (!FWidget.isVisible() || !FWidget.updatesEnabled())
        return;
    if (OwnSurface()) {
        FDirty = true;
        ScheduleFrame();
        return;
    }
    TDisplayList Frame = FRecord();
    const QRegion Changed = ChangedOnScreen(Frame);
    if (Changed.isEmpty())
        return;
    // The paint takes the frame and its comparison from here, rather than recording and comparing again.
    FNext = TRecorded{std::move(Frame), Changed};
    FWidget.repaint(Changed);
    FNext.reset();
}

void TScreenPainter::Invalidate()
{
    if (!FSurface) {
        FWidget.update();
        return;
    }
    FDirty = true;
    if (!FFrameTimer.isActive())
        FFrameTimer.start(0);
}

void TScreenPainter::Paint(QPainter& Painter, const QRegion& Region)
{
    if (!PaintsOnScreen(Painter)) {
        FRecord().Draw(Painter);
        return;
    }
    if (!OwnSurface()) {
        PaintBackingStore(Painter, Region);
        return;
    }
    // Qt's buffer under the widget's surface shows only until that surface is up. A new size shows at
    // once, along with the window's own new picture.
    TDisplayList Frame = FRecord();
    Frame.Draw(Painter);
    if (FSurface->Shows(Frame.Surface())) {
        FDirty = true;
        ScheduleFrame();
    } else if (!FSurface->Show(std::move(Frame))) {
        FDirty = true;
    }
}

// The backing store keeps what was painted before (the widget is opaque) and sends on only the region
// painted, so the screen is right once every pixel that can differ has been painted.
void TScreenPainter::PaintBackingStore(QPainter& Painter, const QRegion& Region)
{
    std::optional<TRecorded> Recorded = std::exchange(FNext, std::nullopt);
    TDisplayList Frame = Recorded ? std::move(Recorded->Frame) : FRecord();
    const QRegion Changed = Recorded ? std::move(Recorded->Changed) : ChangedOnScreen(Frame);
    Frame.Draw(Painter);
    FStale = Changed - Region;
    FShown = std::move(Frame);
    if (!FStale.isEmpty())
        FWidget.update(FStale);
}

// Where the frame differs from what the screen shows: all of it before the first paint.
QRegion TScreenPainter::ChangedOnScreen(const TDisplayList& Frame) const
{
    return FShown ? Frame.ChangedSince(*FShown) + FStale : Whole(Frame);
}

void TScreenPainter::Hidden()
{
    FFrameTimer.stop();
    FSurface.reset();
    FDirty = false;
    FTargetFrame.reset();
}

// The paint waits for the latest moment that still reaches the compositor's next frame. While the
// frames' rhythm is unknown it goes at once, unless a frame is on its way: then its showing tells.
void TScreenPainter::ScheduleFrame()
{
    if (!FDirty || FFrameTimer.isActive())
        return;
    const TClock::time_point Now = TClock::now();
    // A change after the frame's paint went may still reach that frame: it goes at once. So does every
    // change where frames come faster than the toolkit's timers can aim (a few milliseconds apart): the
    // buffers merge what comes while the compositor holds both.
    if ((FTargetFrame && Now < *FTargetFrame && FSurface->FramePending()) || FClock.Period() < FastFrames) {
        ShowNewest();
        return;
    }
    const std::optional<TClock::time_point> Deadline = FClock.Deadline(Now);
    if (!Deadline && FSurface->FramePending()) {
        // In case the compositor never shows it (a window it does not draw, say).
        FFrameTimer.start(std::chrono::duration_cast<std::chrono::milliseconds>(4 * FClock.Period()));
        return;
    }
    if (!Deadline || *Deadline <= Now) {
        ShowNewest();
        return;
    }
    FFrameTimer.start(std::chrono::duration_cast<std::chrono::milliseconds>(*Deadline - Now));
}

void TScreenPainter::ShowNewest()
{
    FFrameTimer.stop();
    if (!FDirty || !FSurface)
        return;
    if (!FSurface->ReadyForFrame())
        return;
    FDirty = false;
    if (FSurface->Show(FRecord())) {
        FTargetFrame = FClock.NextFrame(TClock::now());
        return;
    }
    FDirty = true;
    // No buffers of the new size: Qt's own path paints the widget from here on.
    if (FSurface->Failed()) {
        FSurface.reset();
        FSurfaceRefused = true;
        FDirty = false;
        FWidget.update();
    }
}

// The presentation time, where there is one, is when the frame really came; the callback reaches the
// program later, by however long the toolkit took to hand it on.
void TScreenPainter::Presented(TClock::time_point When, TClock::duration Refresh)
{
    FPresentationTimes = true;
    FClock.Shown(When, Refresh);
}

void TScreenPainter::FrameShown()
{
    if (!FPresentationTimes)
        FClock.Shown(TClock::now());
    if (FDirty) {
        FFrameTimer.stop();
        ScheduleFrame();
    }
}
