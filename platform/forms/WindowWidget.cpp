#include "platform/drawing/DeviceContext.h"
#include "platform/drawing/DisplayList.h"
#include "platform/forms/WidgetSystem.h"
#include "platform/forms/Widgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <utility>

namespace {

std::optional<TMouseButton> ToMouseButton(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return std::nullopt;
    }
}

int PixelOf(qreal Coordinate)
{
    return static_cast<int>(std::floor(Coordinate));
}

} // namespace

TWindowWidget::TWindowWidget(Qt::WindowFlags Flags) : QWidget(nullptr, Flags)
{
    // The control erases and paints every pixel itself, through the erase-background message and its paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void TWindowWidget::Record(TDisplayList& List)
{
    // The painter hands back the list it recorded into before: its storage is used again.
    List.Reset(size());
    TDeviceContext DC{.Width = width(), .Height = height(), .Recording = &List};
    PaintControl(&DC);
    Announcer().Painted(*this);
}

// Chosen once the widget is on the screen: only then is it known whether it is a window or inside one.
TScreenPainter* TWindowWidget::Screen()
{
    if (!FScreen && isVisible())
        FScreen = TScreenPainter::For(*this, [this](TDisplayList& List) { Record(List); });
    return FScreen.get();
}

void TWindowWidget::Repaint()
{
    if (Control() && Screen())
        Screen()->Repaint();
}

void TWindowWidget::Invalidate()
{
    if (!Control())
        return;
    if (Screen())
        Screen()->Invalidate();
    else
        update();
}

void TWindowWidget::paintEvent(QPaintEvent* Event)
{
    if (!Control())
        return;
    QPainter Painter(this);
    if (Screen()) {
        Screen()->Paint(Painter, Event->region());
        return;
    }
    // An image of a widget not yet shown (grab, render).
    TDisplayList Image{QSize()};
    Record(Image);
    Image.Draw(Painter);
}

void TWindowWidget::Press(QMouseEvent* Event)
{
    if (!Control())
        return;
    // The toolkit sends a press's moves and release on to the widget only when no other button was down
    // before it. With one held from elsewhere (pressed outside the window, say) the widget takes them
    // itself, until every button is up; taken before the control's press, so that a confinement the
    // control starts replaces the toolkit's hold rather than being replaced by it.
    if (!FHoldsMouse && Event->buttons() != Event->button())
        grabMouse();
    if (!std::exchange(FHoldsMouse, true))
        Announcer().MouseHeld(*this, true);
    WatchForTheWindowsLeave();
    const auto Button = ToMouseButton(Event->button());
    if (!Button)
        return;
    MouseDown(*Button, TShiftState(), PixelOf(Event->position().x()), PixelOf(Event->position().y()));
}

void TWindowWidget::mousePressEvent(QMouseEvent* Event)
{
    Press(Event);
}
void TWindowWidget::mouseDoubleClickEvent(QMouseEvent* Event)
{
    Press(Event);
}

void TWindowWidget::mouseMoveEvent(QMouseEvent* Event)
{
    if (!Control())
        return;
    // A move with no button held while a press is outstanding means its release went elsewhere.
    if (FHoldsMouse && Event->buttons() == Qt::NoButton)
        LoseCapture();
    MouseMove(TShiftState(), PixelOf(Event->position().x()), PixelOf(Event->position().y()));
}

void TWindowWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    const auto Button = ToMouseButton(Event->button());
    const bool LastUp = Event->buttons() == Qt::NoButton;
    if (LastUp)
        FHoldsMouse = false;
    if (Control() && Button)
        MouseUp(*Button, TShiftState(), PixelOf(Event->position().x()), PixelOf(Event->position().y()));
    if (LastUp) {
        ReleaseGrab();
        Announcer().MouseHeld(*this, false);
    }
}

void TWindowWidget::resizeEvent(QResizeEvent*)
{
    // Without a window manager nothing holds another client to the window's largest size: it is put
    // back at once, before anything is laid out or painted at the size asked for.
    const QSize Largest = size().boundedTo(maximumSize());
    if (isWindow() && Largest != size()) {
        resize(Largest);
        return;
    }
    if (Control())
        Resized();
}

void TWindowWidget::hideEvent(QHideEvent*)
{
    LoseCapture();
    if (FScreen)
        FScreen->Hidden();
}

// Activation reaches every widget of the window, the panels inside it too.
bool TWindowWidget::event(QEvent* Event)
{
    if (Event->type() == QEvent::WindowDeactivate)
        LoseCapture();
    else if (Event->type() == QEvent::WindowActivate && isWindow() && Control())
        Activated();
    return QWidget::event(Event);
}

// A Wayland compositor takes the pointer away from a window during a press only when it has ended the
// press itself (as sway does when it reconfigures an output): no release comes after. The window hears
// the pointer leave, whichever of its widgets Qt then tells (after a press it never saw end, Qt tells
// another).
void TWindowWidget::WatchForTheWindowsLeave()
{
    QWindow* Window = window()->windowHandle();
    if (!Window || Window == FWatchedWindow || !LeavingEndsThePress(*Window))
        return;
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
    FWatchedWindow = Window;
    Window->installEventFilter(this);
}

bool TWindowWidget::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FWatchedWindow && Event->type() == QEvent::Leave)
        LoseCapture();
    return QWidget::eventFilter(Watched, Event);
}

void TWindowWidget::LoseCapture()
{
    if (!FHoldsMouse)
        return;
    FHoldsMouse = false;
    if (Control())
        CaptureChanged();
    ReleaseGrab();
    Announcer().MouseHeld(*this, false);
}

void TWindowWidget::ReleaseGrab()
{
    if (mouseGrabber() == this)
        releaseMouse();
}
