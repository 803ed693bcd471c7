#include "app/MainForm.h"

#include "curve/CurvePanel.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner, Form1Definition)
{
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->SetName("SpinEdit1");
    SpinEdit1->SetParent(this);
    SpinEdit1->ReadDefinition(SpinEdit1Definition);
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TForm1::FormCreate(TObject*)
{
    SetCaption("AddClosedCurve による閉じた曲線");
    MyPanel = new TMyPanel(this);
    MyPanel->SetParent(this);
    MyPanel->SetLeft(5);
    MyPanel->SetTop(35);
    MyPanel->SetWidth(ClientWidth() - 10);
    MyPanel->SetHeight(ClientHeight() - MyPanel->Top() - 10);
    MyPanel->SetAnchors({akLeft, akTop, akRight, akBottom});
}
