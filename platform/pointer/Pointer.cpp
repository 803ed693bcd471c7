#include "platform/pointer/Pointer.h"

#include "platform/forms/Controls.h"
#include "platform/pointer/Confinement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

TRect ScreenRect(const QWidget& Widget)
{
    const QPoint Origin = Widget.mapToGlobal(QPoint(0, 0));
    return {Origin.x(), Origin.y(), Origin.x() + Widget.width(), Origin.y() + Widget.height()};
}

// The control whose rectangle the pointer is held to: the rectangle comes from its GetWindowRect.
QWidget* WidgetWithRect(const TRect& Rect)
{
    for (QWidget* Window : QApplication::topLevelWidgets()) {
        if (!Window->isVisible())
            continue;
        if (ScreenRect(*Window) == Rect)
            return Window;
        for (QWidget* Child : Window->findChildren<QWidget*>())
            if (Child->isVisible() && ScreenRect(*Child) == Rect)
                return Child;
    }
    return nullptr;
}

// While the pointer is held, the confinement follows the control when it or its window moves or changes
// size, and ends when the control goes.
class TFollower : public QObject
{
public:
    void Start(QWidget* Control)
    {
        FControl = Control;
        FWindow = Control->window();
        FControl->installEventFilter(this);
        FWindow->installEventFilter(this);
        connect(FControl, &QObject::destroyed, this, [this] { ClipCursor(nullptr); });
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
            X11Confinement::Follow(ScreenRect(*FControl));
        return QObject::eventFilter(Watched, Event);
    }

private:
    QPointer<QWidget> FControl;
    QPointer<QWidget> FWindow;
};

TFollower& Follower()
{
    static TFollower Instance;
    return Instance;
}

} // namespace

bool GetWindowRect(HWND Window, TRect* Rect)
{
    if (!Window || !Rect)
        return false;
    const TPoint Origin = Window->ClientToScreen({0, 0});
    *Rect = {Origin.X, Origin.Y, Origin.X + Window->Width(), Origin.Y + Window->Height()};
    return true;
}

bool ClipCursor(const TRect* Rect)
{
    Follower().Stop();
    X11Confinement::Release();
    if (!Rect)
        return true;
    QWidget* Control = WidgetWithRect(*Rect);
    QWindow* Window = Control ? Control->window()->windowHandle() : nullptr;
    if (!Window || !X11Confinement::Confine(Window, *Rect))
        return false;
    Follower().Start(Control);
    return true;
}
