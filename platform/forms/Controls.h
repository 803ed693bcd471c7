#pragma once
// Controls: what the window and everything in it are made of.

#include "platform/Types.h"
#include "platform/forms/Component.h"
#include "platform/forms/Font.h"

#include <string>
#include <vector>

class QString;
class QWidget;
class TControl;
class TWinControl;

// A text the program says to the user, in English and in Japanese: the user's locale picks which.
struct TUserText
{
    std::string English;
    std::string Japanese;
};

// What assistive technologies are told a control is. By default, what its kind is: a window, a panel, a
// spin box.
enum TAccessibleRole
{
    arDefault,
    arPicture,
};

// A part of a control that a user can find and follow on the screen, such as a handle on a picture.
struct TAccessiblePart
{
    TUserText Name;
    TRect Bounds; // in the control's client pixels; what lies outside the control is cut off
};

// What a control tells assistive technologies of its changes, each told where it happens. Whoever
// starts the application installs the one that reaches them; until then nobody is told anything.
class TAccessibleAnnouncer
{
public:
    virtual ~TAccessibleAnnouncer() = default;
    // The control's name changed.
    virtual void NameChanged(QWidget& Widget) = 0;
    // The control painted a picture: what it shows in words, and where its parts lie, may have changed.
    virtual void Painted(QWidget& Widget) = 0;
    // A mouse button is held on the control from here on, or none is any longer (the last came up, or
    // the control lost the mouse): a drag may have begun or ended.
    virtual void MouseHeld(QWidget& Widget, bool Held) = 0;
    // An edit's text changed from Old to New, whatever changed it; it now reads as Value. Told before
    // the control's change event, so that a change its handler makes in turn is told after it.
    virtual void TextChanged(QWidget& Widget, const QString& Old, const QString& New, int Value) = 0;
};

// The toolkit's widget under a control. It knows its control from the moment the control takes it
// until the control lets go of it, and hands the toolkit's events on to the control's operations.
class TControlWidget
{
public:
    virtual ~TControlWidget() = default;
    virtual QWidget* Widget() = 0;
    TControl* Control() const { return FControl; }
    // Paints the control before returning.
    virtual void Repaint();
    // Schedules a paint of the whole control for when the message loop is next idle.
    virtual void Invalidate();

    // Every control's changes are told through this one from here on; it outlives the controls.
    static void SetAnnouncer(TAccessibleAnnouncer* Value);

protected:
    static TAccessibleAnnouncer& Announcer();

    // The erase-background message, then the control's own painting.
    void PaintControl(HDC DC);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void CaptureChanged();
    void Resized();
    void Activated();

private:
    friend class TControl;
    TWinControl* WinControl() const;

    TControl* FControl = nullptr;
};

class TControl : public TComponent
{
public:
    ~TControl() override;

    void SetParent(TWinControl* Value);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetWidth(int Value);
    void SetHeight(int Value);
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);

    // The edges whose distance to the parent's client edges the control keeps when the parent is resized.
    void SetAnchors(TAnchors Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFont* Font() { return &FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }

    // Schedules a paint of the whole control for when the message loop is next idle.
    void Invalidate();
    // Paints the control before returning.
    void Repaint();

    // What screen readers and magnifiers are told the control is and is called.
    TAccessibleRole AccessibleRole() const { return FAccessibleRole; }
    void SetAccessibleRole(TAccessibleRole Value) { FAccessibleRole = Value; }
    const TUserText& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const TUserText& Value);
    // What the control shows, in words, and the parts of it a user can find on the screen. Read whenever
    // an assistive technology asks, and after each paint while one listens, so that a change is announced
    // at most once a picture.
    virtual TUserText AccessibleDescription() const { return {}; }
    virtual std::vector<TAccessiblePart> AccessibleParts() const { return {}; }

    // The toolkit's widget underneath; for the layer only.
    QWidget* Widget() const { return FWidget; }

protected:
    // The control takes the widget: from here on the widget reports to it.
    TControl(TComponent* AOwner, TControlWidget* Widget);

    // The platform's handling of the mouse. It would raise the control's mouse events, but the program
    // attaches no listener to them, so there is nothing to do.
    virtual void MouseDown(TMouseButton, TShiftState, int, int) {}
    virtual void MouseMove(TShiftState, int, int) {}
    virtual void MouseUp(TMouseButton, TShiftState, int, int) {}
    // The control no longer receives the mouse although a button was held down on it.
    virtual void WMCaptureChanged(TMessage&) {}

    virtual void CaptionChanged() {}
    virtual void VisibleChanging(bool) {}
    // A window of its own rather than a control inside one: shown even without a parent.
    virtual bool IsTopLevel() const { return false; }
    virtual void FontChanged();

private:
    friend class TControlWidget;
    friend class TWinControl;

    void ReleaseWidget();
    void LeaveParent();
    void AnchorsChanged();
    void ApplyAnchors(int ParentWidth, int ParentHeight);

    TControlWidget* FControlWidget = nullptr;
    QWidget* FWidget = nullptr;
    TWinControl* FParent = nullptr;
    TAnchors FAnchors{akLeft, akTop};
    int FAnchorRight = 0;
    int FAnchorBottom = 0;
    TColor FColor = clBtnFace;
    TFont FFont;
    bool FParentFont = true;
    std::string FCaption;
    bool FVisible = true;
    TAccessibleRole FAccessibleRole = arDefault;
    TUserText FAccessibleName;
};

class TWinControl : public TControl
{
public:
    ~TWinControl() override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(Index); }

    HWND Handle() { return this; }

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

protected:
    using TControl::TControl;

    // The platform erases the background with the control's colour unless a control handles this itself.
    virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
    virtual void PaintWindow(HDC DC);
    // The window holding this control has become the active one.
    virtual void Activated() {}
    // Lays out the child controls by their anchors after a change of this control's size.
    void AlignControls();

    void FontChanged() override;

private:
    friend class TControlWidget;
    friend class TControl;

    std::vector<TControl*> FControls;
    int FTabOrder = -1;
    bool FTabStop = false;
};

// Holds the device context only while its control paints.
class TCanvas
{
public:
    HDC Handle() const { return FHandle; }
    void SetHandle(HDC Value) { FHandle = Value; }

private:
    HDC FHandle = nullptr;
};

// A window control that paints itself on its canvas.
class TCustomControl : public TWinControl
{
public:
    TCanvas* Canvas() { return &FCanvas; }

protected:
    using TWinControl::TWinControl;
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;

private:
    TCanvas FCanvas;
};
