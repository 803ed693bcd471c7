#pragma once
// Forms, the application object, and starting and stopping the platform.

#include "platform/Controls.h"

#include <memory>
#include <string>

struct TFormDefinition
{
    int Left = 0;
    int Top = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
    std::string Caption;
    TColor Color = clBtnFace;
    bool DoubleBuffered = false;
    TFontDefinition Font;
    bool OldCreateOrder = false;
    TPosition Position = poDefaultPosOnly;
    bool Scaled = true;
    int PixelsPerInch = 96;
    int TextHeight = 13;
};

class TForm : public TWinControl
{
public:
    // The window properties of the form definition are applied here; its controls by the derived form.
    TForm(TComponent* AOwner, const TFormDefinition& Definition);

    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    bool Scaled() const { return FScaled; }
    bool OldCreateOrder() const { return FOldCreateOrder; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    int TextHeight() const { return FTextHeight; }

    // The control that gets the keyboard whenever the window is activated.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);

    void Close();

    TNotifyEvent OnCreate;

    void AfterConstruction() override;

protected:
    void CaptionChanged() override;
    void VisibleChanging(bool Value) override;
    void Activated() override;
    bool IsTopLevel() const override { return true; }

private:
    void PlaceOnFirstShow();
    TWinControl* FirstTabStop() const;

    TBorderIcons FBorderIcons;
    TPosition FPosition = poDefaultPosOnly;
    bool FScaled = true;
    bool FOldCreateOrder = false;
    int FPixelsPerInch = 96;
    int FTextHeight = 13;
    TWinControl* FActiveControl = nullptr;
    bool FShown = false;
};

class TApplication : public TComponent
{
public:
    TApplication() : TComponent(nullptr) {}

    void Initialize() {}
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    // The main window carries the program's taskbar button, as every top-level window does here.
    void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
    TForm* MainForm() const { return FMainForm; }

    template <typename TFormClass> void CreateForm(TFormClass*& Reference)
    {
        auto* Form = new TFormClass(this);
        Reference = Form;
        if (!FMainForm)
            FMainForm = Form;
        Form->AfterConstruction();
    }

    // Shows the main form and runs the message loop until it is closed.
    void Run();
    // Handles what is waiting in the message loop, then returns.
    void ProcessMessages();
    void Terminate();

private:
    bool FMainFormOnTaskBar = false;
    TForm* FMainForm = nullptr;
};

extern TApplication* Application;

// The platform, from start to end: the toolkit and the drawing library come up before any window exists
// and go down after the last one is gone. Exactly one exists while the program runs.
class TPlatform
{
public:
    TPlatform(int& argc, char** argv);
    ~TPlatform();
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
