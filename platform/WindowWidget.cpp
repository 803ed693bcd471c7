/*
 * Turns a widget's Qt events into calls on the control it belongs to, and the layer's colours and
 * fonts into Qt's. A paint event builds a device context that lives just as long as that event. A
 * press sets FHoldsMouse, and the release of the last button or LoseMouse clears it, so a control
 * is told of a lost mouse only while a press is outstanding. After Detach the handlers find no
 * control and pass nothing on.
 */
#include "platform/Bridge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <optional>

namespace {

// Takes the low byte of a system colour: clBtnShadow, 0xFF000010, arrives as 16 and gives Dark. An
// index without a case, such as clBtnFace's 15, gets the Window colour.
QPalette::ColorRole SystemColorRole(unsigned Index)
{
    switch (Index) {
    case 5:
        return QPalette::Base;
    case 8:
        return QPalette::WindowText;
    case 16:
        return QPalette::Dark;
    case 20:
        return QPalette::Light;
    default:
        return QPalette::Window;
    }
}

// Other buttons give no value, and the press and release handlers then leave the control uncalled.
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

TShiftState ShiftOf(const QMouseEvent* Event, bool DoubleClick)
{
    TShiftState Shift;
    const Qt::KeyboardModifiers Modifiers = Event->modifiers();
    const Qt::MouseButtons Buttons = Event->buttons();
    if (Modifiers & Qt::ShiftModifier)
        Shift << ssShift;
    if (Modifiers & Qt::AltModifier)
        Shift << ssAlt;
    if (Modifiers & Qt::ControlModifier)
        Shift << ssCtrl;
    if (Buttons & Qt::LeftButton)
        Shift << ssLeft;
    if (Buttons & Qt::RightButton)
        Shift << ssRight;
    if (Buttons & Qt::MiddleButton)
        Shift << ssMiddle;
    if (DoubleClick)
        Shift << ssDouble;
    return Shift;
}

// Floor rather than a plain cast, which rounds toward zero: a pointer at -0.5, just outside the
// left edge, must be pixel -1 and not 0.
int PixelOf(qreal Coordinate)
{
    return static_cast<int>(std::floor(Coordinate));
}

} // namespace

QColor ToQColor(TColor Color)
{
    if ((Color & 0xFF000000) == 0xFF000000)
        return QPalette().color(SystemColorRole(Color & 0xFF));
    // Red is in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QFont ToQFont(const TFont& Font)
{
    QFont Result(ToQString(Font.Name()));
    // The sign is dropped, so -13 and 13 both mean 13 pixels. Zero keeps Qt's default size, as
    // setPixelSize needs a value above zero.
    if (Font.Height() != 0)
        Result.setPixelSize(std::abs(Font.Height()));
    Result.setBold(Font.Style().Contains(fsBold));
    Result.setItalic(Font.Style().Contains(fsItalic));
    Result.setUnderline(Font.Style().Contains(fsUnderline));
    Result.setStrikeOut(Font.Style().Contains(fsStrikeOut));
    return Result;
}

// The bridge

void TControlBridge::PaintWindow(TWinControl* Control, HDC DC)
{
    TWMEraseBkgnd Erase;
    Erase.DC = DC;
    // The erase has to come first: both draw on the same DC, so the other order would put the
    // background over the picture.
    Control->WMEraseBkgnd(Erase);
    Control->PaintWindow(DC);
}

void TControlBridge::CaptureChanged(TControl* Control)
{
    TMessage Message;
    Message.Msg = WM_CAPTURECHANGED;
    Control->WMCaptureChanged(Message);
}

TWindowWidget::TWindowWidget(TWinControl* Control, Qt::WindowFlags Flags)
    : QWidget(nullptr, Flags), TControlWidget(Control)
{
    // The control erases and paints every pixel itself, through the erase-background message and its paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Without tracking, Qt sends moves only while a button is down, and mouseMoveEvent could not
    // notice a missed release.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void TWindowWidget::paintEvent(QPaintEvent*)
{
    if (!Control())
        return;
    QPainter Painter(this);
    TDeviceContext DC{&Painter, width(), height()};
    TControlBridge::PaintWindow(WinControl(), &DC);
}

void TWindowWidget::Press(QMouseEvent* Event, bool DoubleClick)
{
    const auto Button = ToMouseButton(Event->button());
    if (!Control() || !Button)
        return;
    // Set before the call, so that a handler that hides the widget still gets the loss reported.
    FHoldsMouse = true;
    TControlBridge::MouseDown(Control(), *Button, ShiftOf(Event, DoubleClick), PixelOf(Event->position().x()),
                              PixelOf(Event->position().y()));
}

void TWindowWidget::mousePressEvent(QMouseEvent* Event)
{
    Press(Event, false);
}
void TWindowWidget::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends the second press of a double click here instead of to mousePressEvent; unforwarded,
    // the control would see a release without its press.
    Press(Event, true);
}

void TWindowWidget::mouseMoveEvent(QMouseEvent* Event)
{
    if (!Control())
        return;
    // A move with no button held while a press is outstanding means its release went elsewhere.
    if (FHoldsMouse && Event->buttons() == Qt::NoButton)
        LoseMouse();
    TControlBridge::MouseMove(Control(), ShiftOf(Event, false), PixelOf(Event->position().x()),
                              PixelOf(Event->position().y()));
}

void TWindowWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    const auto Button = ToMouseButton(Event->button());
    // buttons() no longer includes the button just released, so with two held the first release
    // keeps the hold and the second ends it.
    if (Event->buttons() == Qt::NoButton)
        FHoldsMouse = false;
    if (!Control() || !Button)
        return;
    TControlBridge::MouseUp(Control(), *Button, ShiftOf(Event, false), PixelOf(Event->position().x()),
                            PixelOf(Event->position().y()));
}

void TWindowWidget::resizeEvent(QResizeEvent*)
{
    if (Control())
        TControlBridge::Resized(WinControl());
}

void TWindowWidget::hideEvent(QHideEvent*)
{
    LoseMouse();
}

// Activation reaches every widget of the window, the panels inside it too.
bool TWindowWidget::event(QEvent* Event)
{
    if (Event->type() == QEvent::WindowDeactivate)
        LoseMouse();
    else if (Event->type() == QEvent::WindowActivate && isWindow() && Control())
        TControlBridge::Activated(WinControl());
    return QWidget::event(Event);
}

void TWindowWidget::LoseMouse()
{
    if (!FHoldsMouse)
        return;
    // Cleared before the call, so that a handler that hides the widget does not have the same loss
    // reported twice.
    FHoldsMouse = false;
    if (Control())
        TControlBridge::CaptureChanged(Control());
}
