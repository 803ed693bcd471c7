#include "app/MainForm.h"

#include "app/Tension.h"
#include "curve/CurvePanel.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner, Form1Definition)
{
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->SetParent(this);
    SpinEdit1->ReadDefinition(SpinEdit1Definition);
    // Named for what it sets, as a label beside it would name it for the eye.
    SpinEdit1->SetAccessibleName(
        {.English = "curve tension, in hundredths", .Japanese = "曲線の張力 (100 分の 1)"});
    SpinEdit1->OnChange = [this](TObject* Sender) { SpinEdit1Change(Sender); };
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TForm1::FormCreate(TObject*)
{
    SetCaption("AddClosedCurve による閉じた曲線");
    SpinEdit1->SetMinValue(0);
    SpinEdit1->SetMaxValue(250);
    MyPanel = new TMyPanel(this);
    MyPanel->SetParent(this);
    MyPanel->SetLeft(5);
    MyPanel->SetTop(35);
    MyPanel->SetWidth(ClientWidth() - 10);
    MyPanel->SetHeight(ClientHeight() - MyPanel->Top() - 10);
    MyPanel->SetAnchors({akLeft, akTop, akRight, akBottom});
    // The panel exists by now: this raises the spin box's change, which writes the panel's tension.
    SpinEdit1->SetValue(SpinValueFromTension(MyPanel->CurveTension()));
}

// Every change of the text, whatever made it, goes to the curve at once.
void TForm1::SpinEdit1Change(TObject*)
{
    MyPanel->SetCurveTension(TensionFromSpinValue(SpinEdit1->Value()));
}
