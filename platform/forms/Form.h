#pragma once
// A form: a top-level window built from its form definition.

#include "platform/forms/Controls.h"

#include <memory>
#include <string>

class TFontChangesHeld;

// The window properties a form definition gives. Those the platform here has no use for are carried
// as they are, so the definition reads like the one the program was designed with: nothing reads them,
// and each says why the layer needs nothing of it.
struct TFormDefinition
{
    int Left = 0;
    int Top = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
    std::string Caption;
    TColor Color = clBtnFace;
    // Read by nothing: every window here is composed off-screen and shown whole, as true asks.
    bool DoubleBuffered = false;
    TFontDefinition Font;
    // Read by nothing: OnCreate always runs once the form and its controls are built, as false asks.
    bool OldCreateOrder = false;
    TPosition Position = poDefaultPosOnly;
    // Read by nothing: nothing is scaled here in any case, sizes and positions are device pixels, as
    // false asks.
    bool Scaled = true;
    // Read by nothing: the screen's density and the font's text height when the form was laid out, by
    // which a scaled form would be scaled.
    int PixelsPerInch = 96;
    int TextHeight = 13;
};

class TForm : public TWinControl
{
public:
    // The window properties of the form definition are applied here; its controls by the derived form.
    TForm(TComponent* AOwner, const TFormDefinition& Definition);
    ~TForm() override;

    TNotifyEvent OnCreate;

    void AfterConstruction() override;

protected:
    void CaptionChanged() override;
    void VisibleChanging(bool Value) override;
    void Activated() override;
    bool IsTopLevel() const override { return true; }

private:
    void KeepWithinDesktop();
    void PlaceOnFirstShow();
    TWinControl* FirstTabStop() const;

    TPosition FPosition = poDefaultPosOnly;
    // The control that gets the keyboard whenever the window is activated.
    TWinControl* FActiveControl = nullptr;
    bool FShown = false;
    // Held from the start of the form's building until it is built, before OnCreate, or shown.
    std::unique_ptr<TFontChangesHeld> FFontChangesHeld;
};
