#pragma once
// The application object, and starting and stopping the platform.

#include "platform/forms/Form.h"

#include <memory>

class TApplication : public TComponent
{
public:
    TApplication() : TComponent(nullptr) {}

    // Everything the application needs is ready once the platform has started.
    void Initialize() {}
    // The main window carries the program's taskbar button, as every top-level window does here, whatever
    // Value says: there is no hidden application window to carry it instead.
    void SetMainFormOnTaskBar(bool /*Value*/) {}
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

private:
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
