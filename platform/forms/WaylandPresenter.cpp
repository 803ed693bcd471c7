#include "platform/forms/WaylandPresenter.h"

#include "platform/forms/WaylandSurface.h"
#include "platform/forms/WaylandTimer.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

TWaylandFrameScheduler::TDuration PeriodOf(const QScreen* Screen)
{
    const double Hertz = Screen && Screen->refreshRate() >= 1 ? Screen->refreshRate() : 60;
    return std::chrono::duration_cast<TWaylandFrameScheduler::TDuration>(
        std::chrono::duration<double>(1 / Hertz));
}

} // namespace

TWaylandPresenter::TSurface::TSurface(std::unique_ptr<TWaylandCompositor> Made, TWaylandClock& Clock,
                                      TWaylandFrameScheduler::TPaint Paint)
    : Compositor(std::move(Made)), Ring(*Compositor),
      Scheduler(Clock, *Compositor, std::move(Paint), PeriodOf(nullptr))
{
}

TWaylandPresenter::TWaylandPresenter(QWidget& Widget, TRecorder Record)
    : TWaylandPresenter(Widget, std::move(Record), &TWaylandSurface::Over, std::make_unique<TWaylandTimer>())
{
}

TWaylandPresenter::TWaylandPresenter(QWidget& Widget, TRecorder Record, TSurfaceMaker MakeSurface,
                                     std::unique_ptr<TWaylandClock> Clock)
    : FWidget(Widget), FRecord(Record), FMakeSurface(std::move(MakeSurface)), FClock(std::move(Clock)),
      FQtBuffers(Widget, std::move(Record))
{
}

TWaylandPresenter::~TWaylandPresenter() = default;

// A control inside a window gets a surface of its own, once its window has one.
bool TWaylandPresenter::OwnSurface()
{
    if (FSurface)
        return true;
    if (FSurfaceRefused || FWidget.isWindow() || !FWidget.isVisible())
        return false;
    std::unique_ptr<TWaylandCompositor> Made = FMakeSurface(FWidget, *this);
    if (!Made)
        return false;
    FSurface = std::make_unique<TSurface>(std::move(Made), *FClock, [this] { return PaintNewest(); });
    if (!FWindowBuffer)
        FWindowBuffer = std::make_unique<TWaylandWindowBuffer>(*FWidget.window());
    FollowTheScreensRefresh();
    return true;
}

// Qt may learn the screen's refresh rate only after the surface is made (it reads 60 Hz until then),
// and a window can move to a screen of another rate. Frame callbacks alone would never correct a period
// too long: each paint then comes only every few frames, and the callbacks come as far apart.
void TWaylandPresenter::FollowTheScreensRefresh()
{
    const auto Restart = [this] {
        if (FSurface)
            FSurface->Scheduler.SetPeriod(PeriodOf(FWidget.screen()));
    };
    Restart();
    QObject::disconnect(FRefreshWatch);
    if (QScreen* Screen = FWidget.screen())
        FRefreshWatch = QObject::connect(Screen, &QScreen::refreshRateChanged, &FWatches, Restart);
    if (!FScreenWatch)
        if (QWindow* Window = FWidget.window()->windowHandle())
            FScreenWatch = QObject::connect(Window, &QWindow::screenChanged, &FWatches,
                                            [this] { FollowTheScreensRefresh(); });
}

void TWaylandPresenter::Repaint()
{
    if (!FWidget.isVisible() || !FWidget.updatesEnabled())
        return;
    if (OwnSurface())
        FSurface->Scheduler.Changed();
    else
        FQtBuffers.Repaint();
}

// A change that may reach anywhere is paced as a move is.
void TWaylandPresenter::Invalidate()
{
    if (FWidget.isVisible() && OwnSurface())
        FSurface->Scheduler.Changed();
    else
        FQtBuffers.Invalidate();
}

// A new size (the first show, each step of a resize) is painted by Qt, into its window's buffer with the
// rest of the window, as a plain Qt widget is: the widget's own surface steps aside in the same frame
// and comes back at the next change, with a buffer of the new size. While a resize goes on, the
// compositor draws one window-sized buffer a frame, not two (on headless sway at 3840 x 2160 a step took
// 76-91 ms so, against the Qt peer's 58-68). At the same size the surface covers Qt's buffer, which Qt
// paints around it. Should the surface go, Qt's path paints the whole widget.
void TWaylandPresenter::Paint(QPainter& Painter, const QRegion& Region)
{
    if (!PaintsOnScreen(FWidget, Painter) || !OwnSurface()) {
        FQtBuffers.Paint(Painter, Region);
        return;
    }
    FRecord(FFrame);
    if (!FSurface->Ring.Shows(FFrame.Surface())) {
        FSurface->Ring.Hide();
        FSurface->Scheduler.Unmapped();
    }
    if (!FSurface->Ring.ShowsAnything())
        FFrame.Draw(Painter);
    else
        FSurface->Scheduler.Changed();
}

// The window's surface has gone, and the widget's with it; a new one comes when the widget shows again.
void TWaylandPresenter::Hidden()
{
    FSurface.reset();
}

TWaylandFrameScheduler::TPainted TWaylandPresenter::PaintNewest()
{
    FRecord(FFrame);
    const TWaylandFrameScheduler::TPainted Painted = FSurface->Ring.Show(FFrame);
    // No buffers of this size: Qt's own path paints the widget from here on, once the scheduler that
    // asked has returned.
    if (Painted == TWaylandFrameScheduler::TPainted::Failed)
        QTimer::singleShot(0, &FWatches, [this] { GiveUpTheSurface(); });
    return Painted;
}

void TWaylandPresenter::GiveUpTheSurface()
{
    FSurface.reset();
    FSurfaceRefused = true;
    FWidget.update();
}

void TWaylandPresenter::FrameDone(uint32_t Millisecond)
{
    FSurface->Scheduler.FrameDone(Millisecond);
}

void TWaylandPresenter::Released(int Slot)
{
    FSurface->Ring.Released(Slot);
    FSurface->Scheduler.BufferFree();
}

void TWaylandPresenter::Presented(TWaylandCompositor::TTime When, std::chrono::nanoseconds Refresh)
{
    FSurface->Scheduler.Presented(When, Refresh);
}

void TWaylandPresenter::Discarded()
{
    FSurface->Scheduler.Discarded();
}
