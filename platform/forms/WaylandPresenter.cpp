#include "platform/forms/WaylandPresenter.h"

#include "platform/forms/WaylandGlobals.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

using TClock = TFrameClock::TClock;

// Frames closer together than this are more than the toolkit's millisecond timers can aim at.
constexpr auto FastFrames = std::chrono::milliseconds(8);

TClock::duration PeriodOf(const QScreen* Screen)
{
    const double Hertz = Screen && Screen->refreshRate() >= 1 ? Screen->refreshRate() : 60;
    return std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(1 / Hertz));
}

} // namespace

TWaylandPresenter::TWaylandPresenter(QWidget& Widget, TRecorder Record)
    : FWidget(Widget), FRecord(Record), FQtBuffers(Widget, std::move(Record)), FClock(PeriodOf(nullptr))
{
    FFrameTimer.setSingleShot(true);
    FFrameTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FFrameTimer, &QTimer::timeout, [this] { ShowNewest(); });
}

TWaylandPresenter::~TWaylandPresenter() = default;

TDisplayList TWaylandPresenter::Recorded()
{
    TDisplayList Frame{QSize()};
    FRecord(Frame);
    return Frame;
}

// A control inside a window gets a surface of its own, once its window has one.
bool TWaylandPresenter::OwnSurface()
{
    if (FSurface)
        return true;
    if (FSurfaceRefused || FWidget.isWindow() || !FWidget.isVisible())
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
void TWaylandPresenter::FollowTheScreensRefresh()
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

void TWaylandPresenter::Repaint()
{
    if (!FWidget.isVisible() || !FWidget.updatesEnabled())
        return;
    if (!OwnSurface()) {
        FQtBuffers.Repaint();
        return;
    }
    FDirty = true;
    ScheduleFrame();
}

void TWaylandPresenter::Invalidate()
{
    if (!FSurface) {
        FQtBuffers.Invalidate();
        return;
    }
    FDirty = true;
    if (!FFrameTimer.isActive())
        FFrameTimer.start(0);
}

void TWaylandPresenter::Paint(QPainter& Painter, const QRegion& Region)
{
    if (!PaintsOnScreen(FWidget, Painter) || !OwnSurface()) {
        FQtBuffers.Paint(Painter, Region);
        return;
    }
    // Qt's buffer under the widget's surface shows only until that surface is up. A new size shows at
    // once, along with the window's own new picture.
    TDisplayList Frame = Recorded();
    Frame.Draw(Painter);
    if (FSurface->Shows(Frame.Surface())) {
        FDirty = true;
        ScheduleFrame();
    } else if (!FSurface->Show(std::move(Frame))) {
        FDirty = true;
    }
}

void TWaylandPresenter::Hidden()
{
    FFrameTimer.stop();
    FSurface.reset();
    FDirty = false;
    FTargetFrame.reset();
}

// The paint waits for the latest moment that still reaches the compositor's next frame. While the
// frames' rhythm is unknown it goes at once, unless a frame is on its way: then its showing tells.
void TWaylandPresenter::ScheduleFrame()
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

void TWaylandPresenter::ShowNewest()
{
    FFrameTimer.stop();
    if (!FDirty || !FSurface)
        return;
    if (!FSurface->ReadyForFrame())
        return;
    FDirty = false;
    if (FSurface->Show(Recorded())) {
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
void TWaylandPresenter::Presented(TClock::time_point When, TClock::duration Refresh)
{
    FPresentationTimes = true;
    FClock.Shown(When, Refresh);
}

void TWaylandPresenter::FrameShown()
{
    if (!FPresentationTimes)
        FClock.Shown(TClock::now());
    if (FDirty) {
        FFrameTimer.stop();
        ScheduleFrame();
    }
}
