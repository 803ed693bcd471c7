/*
 * Ties controls to their Qt widgets and keeps the two in step. Input, painting and resizing arrive
 * through TControlWidget, which passes them to its control; changes of bounds, font or visibility
 * go the other way, from control to widget. A parent keeps its children in FControls, hands its
 * font to those that follow it and repositions them by their anchors when its size changes. The
 * link from widget to control is cut before the widget is deleted, so the order inside the
 * destructors matters.
 */
#include "platform/forms/Controls.h"

#include "platform/drawing/DeviceContext.h"
#include "platform/forms/Conversions.h"

#include <QWidget>
#include <algorithm>

// The widget's side

namespace {

// Until an announcer is installed, the controls' changes reach nobody.
class TSilence final : public TAccessibleAnnouncer
{
public:
    void NameChanged(QWidget&) override {}
    void Painted(QWidget&) override {}
    void MouseHeld(QWidget&, bool) override {}
    void TextChanged(QWidget&, const QString&, const QString&, int) override {}
};

TSilence Silence;
TAccessibleAnnouncer* CurrentAnnouncer = &Silence;

} // namespace

void TControlWidget::SetAnnouncer(TAccessibleAnnouncer* Value)
{
    // Null brings the silent announcer back, so Announcer always has an object to return.
    CurrentAnnouncer = Value ? Value : &Silence;
}

TAccessibleAnnouncer& TControlWidget::Announcer()
{
    return *CurrentAnnouncer;
}

TWinControl* TControlWidget::WinControl() const
{
    return static_cast<TWinControl*>(FControl);
}

void TControlWidget::Repaint()
{
    Widget()->repaint();
}

void TControlWidget::Invalidate()
{
    Widget()->update();
}

void TControlWidget::PaintControl(HDC DC)
{
    TWMEraseBkgnd Erase;
    Erase.DC = DC;
    // The background goes first, since the control's own drawing lands on top of it in the same
    // DC.
    WinControl()->WMEraseBkgnd(Erase);
    WinControl()->PaintWindow(DC);
}

void TControlWidget::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FControl->MouseDown(Button, Shift, X, Y);
}

void TControlWidget::MouseMove(TShiftState Shift, int X, int Y)
{
    FControl->MouseMove(Shift, X, Y);
}

void TControlWidget::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FControl->MouseUp(Button, Shift, X, Y);
}

void TControlWidget::CaptureChanged()
{
    TMessage Message;
    FControl->WMCaptureChanged(Message);
}

void TControlWidget::Resized()
{
    WinControl()->AlignControls();
}

void TControlWidget::Activated()
{
    WinControl()->Activated();
}

// TControl

TControl::TControl(TComponent* AOwner, TControlWidget* Widget)
    : TComponent(AOwner), FControlWidget(Widget), FWidget(Widget->Widget())
{
    FControlWidget->FControl = this;
    FFont.OnChange = [this] {
        // A font edited directly stops following the parent's; SetParentFont lifts this handler
        // off while it copies.
        FParentFont = false;
        FontChanged();
    };
}

TControl::~TControl()
{
    LeaveParent();
    ReleaseWidget();
    delete FWidget;
}

// What the toolkit reports from here on finds no control half taken down.
void TControl::ReleaseWidget()
{
    FControlWidget->FControl = nullptr;
}

// FParent keeps its old value here: SetParent overwrites it at once, and the destructor has no
// further use for it.
void TControl::LeaveParent()
{
    if (!FParent)
        return;
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
}

void TControl::SetParent(TWinControl* Value)
{
    if (FParent == Value)
        return;
    LeaveParent();
    FParent = Value;
    if (!FParent) {
        FWidget->setParent(nullptr);
        return;
    }
    FParent->FControls.push_back(this);
    FWidget->setParent(FParent->FWidget);
    if (FParentFont)
        SetParentFont(true);
    // Qt hides a widget when its parent is set, so a visible control has to be shown again.
    if (FVisible)
        FWidget->show();
    AnchorsChanged();
}

int TControl::Left() const
{
    return FWidget->x();
}
int TControl::Top() const
{
    return FWidget->y();
}
int TControl::Width() const
{
    return FWidget->isWindow() ? FWidget->frameGeometry().width() : FWidget->width();
}
int TControl::Height() const
{
    return FWidget->isWindow() ? FWidget->frameGeometry().height() : FWidget->height();
}
void TControl::SetLeft(int Value)
{
    SetBounds(Value, Top(), Width(), Height());
}
void TControl::SetTop(int Value)
{
    SetBounds(Left(), Value, Width(), Height());
}
void TControl::SetWidth(int Value)
{
    SetBounds(Left(), Top(), Value, Height());
}
void TControl::SetHeight(int Value)
{
    SetBounds(Left(), Top(), Width(), Value);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (FWidget->isWindow()) {
        const QRect Frame = FWidget->frameGeometry();
        const QRect Client = FWidget->geometry();
        FWidget->move(ALeft, ATop);
        // resize takes the size without the frame, so the frame's share comes off first: with a
        // frame 816 wide around a client of 800, asking for 1016 makes the client 1000.
        FWidget->resize(std::max(AWidth - (Frame.width() - Client.width()), 0),
                        std::max(AHeight - (Frame.height() - Client.height()), 0));
    } else {
        FWidget->setGeometry(ALeft, ATop, AWidth, AHeight);
    }
    AnchorsChanged();
}

int TControl::ClientWidth() const
{
    return FWidget->width();
}
int TControl::ClientHeight() const
{
    return FWidget->height();
}

void TControl::SetClientWidth(int Value)
{
    // What the frame adds to a window; 0 for a child.
    const int Extra = Width() - ClientWidth();
    SetBounds(Left(), Top(), std::max(Value, 0) + Extra, Height());
}

void TControl::SetClientHeight(int Value)
{
    const int Extra = Height() - ClientHeight();
    SetBounds(Left(), Top(), Width(), std::max(Value, 0) + Extra);
}

void TControl::SetAnchors(TAnchors Value)
{
    FAnchors = Value;
    AnchorsChanged();
}

// The distances to the parent's right and bottom edges, as they are now, become the ones to keep.
void TControl::AnchorsChanged()
{
    if (!FParent)
        return;
    // In a parent 400 wide, a control at 300 with width 80 keeps 400 - 380 = 20 to the right edge.
    FAnchorRight = FParent->ClientWidth() - (Left() + Width());
    FAnchorBottom = FParent->ClientHeight() - (Top() + Height());
}

void TControl::ApplyAnchors(int ParentWidth, int ParentHeight)
{
    int L = Left();
    int T = Top();
    int W = Width();
    int H = Height();
    // With a distance of 20 kept and the parent widened to 500, a control 80 wide at 300 moves to
    // 500 - 20 - 80 = 400 if anchored right only; anchored left too, it stays and widens to 500 -
    // 20 - 300 = 180.
    if (FAnchors.Contains(akRight)) {
        if (FAnchors.Contains(akLeft))
            W = std::max(ParentWidth - FAnchorRight - L, 0);
        else
            L = ParentWidth - FAnchorRight - W;
    }
    if (FAnchors.Contains(akBottom)) {
        if (FAnchors.Contains(akTop))
            H = std::max(ParentHeight - FAnchorBottom - T, 0);
        else
            T = ParentHeight - FAnchorBottom - H;
    }
    // Set on the widget directly, since SetBounds would record the distances anew: in a parent
    // shrunk to 310 that control's width stops at 0, and a distance of 10 would replace the 20.
    FWidget->setGeometry(L, T, W, H);
}

void TControl::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Invalidate();
}

void TControl::SetParentFont(bool Value)
{
    FParentFont = Value;
    if (!FParentFont || !FParent)
        return;
    // The handler is set aside during the copy because it would clear the FParentFont just set;
    // FontChanged is then called by hand.
    auto OnChange = std::move(FFont.OnChange);
    FFont.Assign(*FParent->Font());
    FFont.OnChange = std::move(OnChange);
    FontChanged();
}

void TControl::FontChanged()
{
    FWidget->setFont(ToQFont(FFont));
    FWidget->setPalette(TextPalette(FFont.Color()));
}

void TControl::SetCaption(const std::string& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    CaptionChanged();
}

void TControl::SetAccessibleName(const TUserText& Value)
{
    FAccessibleName = Value;
    TControlWidget::Announcer().NameChanged(*FWidget);
}

void TControl::SetVisible(bool Value)
{
    FVisible = Value;
    VisibleChanging(Value);
    // A control with no parent that is not top-level only remembers the value: shown now, its
    // widget would open as a window of its own. SetParent shows it later.
    if (FParent || IsTopLevel())
        FWidget->setVisible(Value);
}

void TControl::Invalidate()
{
    FControlWidget->Invalidate();
}
void TControl::Repaint()
{
    FControlWidget->Repaint();
}

// TWinControl

TWinControl::~TWinControl()
{
    ReleaseWidget();
    // Children go before this control's widget, which Qt would otherwise free under them.
    DestroyComponents();
    // Children still here were not owned by this control; each one's destructor takes it out of
    // FControls, which ends the loop.
    while (!FControls.empty())
        delete FControls.back();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    AlignControls();
}

void TWinControl::SetTabStop(bool Value)
{
    FTabStop = Value;
    Widget()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

bool TWinControl::CanFocus() const
{
    return Widget()->isEnabled() && Visible() && Widget()->focusPolicy() != Qt::NoFocus;
}

bool TWinControl::Focused() const
{
    return Widget()->hasFocus();
}
void TWinControl::SetFocus()
{
    Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message)
{
    if (!Message.DC)
        return;
    Message.DC->Draw({.Kind = TDrawingCall::Fill,
                      .Color = ToQColor(Color()).rgba(),
                      .Width = Message.DC->Width,
                      .Height = Message.DC->Height});
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::AlignControls()
{
    for (TControl* Child : FControls)
        Child->ApplyAnchors(ClientWidth(), ClientHeight());
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    for (TControl* Child : FControls)
        if (Child->ParentFont())
            Child->SetParentFont(true);
}

void TCustomControl::PaintWindow(HDC DC)
{
    FCanvas.SetHandle(DC);
    Paint();
    // The DC belongs to this one paint, so the canvas must not keep it afterwards.
    FCanvas.SetHandle(nullptr);
}
