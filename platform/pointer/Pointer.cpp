#include "platform/pointer/Pointer.h"

#include "platform/pointer/Measured.h"
#include "platform/pointer/SystemConfinement.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// The control whose rectangle the pointer is held to: the one GetWindowRect measured it of, or else the
// window it lies in.
QWidget* ControlOf(const TRect& Rect)
{
    const TMeasured& Measured = LastMeasured();
    if (Measured.Widget && Measured.Rect == Rect)
        return Measured.Widget;
    const int64_t X = (int64_t{Rect.Left} + Rect.Right) / 2, Y = (int64_t{Rect.Top} + Rect.Bottom) / 2;
    return QApplication::topLevelAt(QPoint(Saturated(X), Saturated(Y)));
}

// While the pointer is held, the confinement follows the control when it or its window moves or changes
// size, and ends when the control goes.
class TFollower : public QObject
{
public:
    // Rect keeps its distances to the control's edges as they are now.
    void Start(QWidget* Control, const TRect& Rect)
    {
        const TRect Now = ScreenRect(*Control);
        FMargins = {Rect.Left - Now.Left, Rect.Top - Now.Top, Rect.Right - Now.Right,
                    Rect.Bottom - Now.Bottom};
        FControl = Control;
        FWindow = Control->window();
        FControl->installEventFilter(this);
        FWindow->installEventFilter(this);
        connect(FControl, &QObject::destroyed, this, [] { ClipCursor(nullptr); });
    }

    void Stop()
    {
        if (FControl) {
            FControl->removeEventFilter(this);
            disconnect(FControl, nullptr, this, nullptr);
        }
        if (FWindow)
            FWindow->removeEventFilter(this);
        FControl = nullptr;
        FWindow = nullptr;
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const bool Changed = Event->type() == QEvent::Move || Event->type() == QEvent::Resize;
        if (Changed && FControl)
            Confinement().Follow(Held(ScreenRect(*FControl)));
        if (Event->type() == QEvent::MouseMove && Watched == FControl) {
            const QPoint At = static_cast<QMouseEvent*>(Event)->position().toPoint();
            if (!PtInRect(Held({0, 0, FControl->width(), FControl->height()}), {At.x(), At.y()}))
                Confinement().Reassert();
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TRect Held(const TRect& Control) const
    {
        return {Control.Left + FMargins.Left, Control.Top + FMargins.Top, Control.Right + FMargins.Right,
                Control.Bottom + FMargins.Bottom};
    }

    TRect FMargins{};
    QPointer<QWidget> FControl;
    QPointer<QWidget> FWindow;
};

TFollower& Follower()
{
    static TFollower Instance;
    return Instance;
}

} // namespace

bool ClipCursor(const TRect* Rect)
{
    Follower().Stop();
    Confinement().Release();
    if (!Rect)
        return true;
    QWidget* Control = ControlOf(*Rect);
    QWindow* Window = Control ? Control->window()->windowHandle() : nullptr;
    if (!Window || !Confinement().Confine(Window, *Rect))
        return false;
    Follower().Start(Control, *Rect);
    return true;
}
