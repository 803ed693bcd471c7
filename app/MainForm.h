#pragma once
// The program's one window: the tension spin box above the curve panel.

#include "platform/forms/Form.h"
#include "platform/forms/SpinEdit.h"

class TMyPanel;

class TForm1 : public TForm
{
public:
    explicit TForm1(TComponent* Owner);

    TSpinEdit* SpinEdit1 = nullptr;
    TMyPanel* MyPanel = nullptr;

    void FormCreate(TObject* Sender);
    void SpinEdit1Change(TObject* Sender);
};

extern TForm1* Form1;

// The form definition: the window's and the spin box's properties.
extern const TFormDefinition Form1Definition;
extern const TSpinEditDefinition SpinEdit1Definition;
