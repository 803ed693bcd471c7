#pragma once
// Controls: what the window and everything in it are made of.

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <string>
#include <vector>

class QWidget;
class TWinControl;

class TControl : public TComponent
{
public:
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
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
    TAnchors Anchors() const { return FAnchors; }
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
    void Hide() { SetVisible(false); }

    // Schedules a paint of the whole control for when the message loop is next idle.
    void Invalidate();
    // Paints the control before returning.
    void Repaint();

    TPoint ClientToScreen(TPoint Point) const;

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // The toolkit's widget underneath; for the layer only.
    QWidget* Widget() const { return FWidget; }

protected:
    TControl(TComponent* AOwner, QWidget* Widget);

    // The platform's handling of the mouse: each raises the matching event, if one is attached.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // The control no longer receives the mouse although a button was held down on it.
    virtual void WMCaptureChanged(TMessage& Message);

    virtual void CaptionChanged() {}
    virtual void VisibleChanging(bool) {}
    // A window of its own rather than a control inside one: shown even without a parent.
    virtual bool IsTopLevel() const { return false; }
    virtual void ColorChanged();
    virtual void FontChanged();

private:
    friend class TControlBridge;
    friend class TWinControl;

    void LeaveParent();
    void AnchorsChanged();
    void ApplyAnchors(int ParentWidth, int ParentHeight);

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
    virtual bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    bool ParentDoubleBuffered() const { return FParentDoubleBuffered; }
    void SetParentDoubleBuffered(bool Value);

protected:
    TWinControl(TComponent* AOwner, QWidget* Widget);

    // The platform erases the background with the control's colour unless a control handles this itself.
    virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
    virtual void PaintWindow(HDC DC);
    // The window holding this control has become the active one.
    virtual void Activated() {}
    // Lays out the child controls by their anchors after a change of this control's size.
    void AlignControls();

    void FontChanged() override;

private:
    friend class TControlBridge;
    friend class TControl;

    std::vector<TControl*> FControls;
    int FTabOrder = -1;
    bool FTabStop = false;
    bool FDoubleBuffered = false;
    bool FParentDoubleBuffered = true;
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
