/*
 * Takes a window from its definition to the end of the message loop. The constructor applies the
 * definition while the form is hidden; the first show places it and settles which control gets the
 * keyboard, and a later activation hands the keyboard back to that control. TPlatform brackets all
 * this: it brings up the toolkit, the drawing library and the Application object, and takes them
 * down in reverse order.
 */
#include "platform/Forms.h"

#include "platform/Bridge.h"
#include "platform/GdiPlus.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <algorithm>

TApplication* Application = nullptr;

namespace {

// CustomizeWindowHint turns off Qt's default title-bar buttons, so the ones added here are the
// ones asked for. Minimize and maximize count only together with the system menu.
Qt::WindowFlags FlagsFor(TBorderIcons Icons)
{
    Qt::WindowFlags Flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (Icons.Contains(biSystemMenu))
        Flags |= Qt::WindowCloseButtonHint;
    if (Icons.Contains(biSystemMenu) && Icons.Contains(biMinimize))
        Flags |= Qt::WindowMinimizeButtonHint;
    if (Icons.Contains(biSystemMenu) && Icons.Contains(biMaximize))
        Flags |= Qt::WindowMaximizeButtonHint;
    return Flags;
}

bool Centred(TPosition Position)
{
    return Position == poScreenCenter || Position == poDesktopCenter || Position == poMainFormCenter ||
           Position == poOwnerFormCenter;
}

} // namespace

TForm::TForm(TComponent* AOwner, const TFormDefinition& Definition)
    : TWinControl(AOwner, new TWindowWidget(this, FlagsFor(Definition.BorderIcons)))
{
    SetVisible(false);
    SetLeft(Definition.Left);
    SetTop(Definition.Top);
    SetBorderIcons(Definition.BorderIcons);
    SetCaption(Definition.Caption);
    SetClientHeight(Definition.ClientHeight);
    SetClientWidth(Definition.ClientWidth);
    SetColor(Definition.Color);
    SetDoubleBuffered(Definition.DoubleBuffered);
    ReadFontDefinition(*Font(), Definition.Font);
    FOldCreateOrder = Definition.OldCreateOrder;
    SetPosition(Definition.Position);
    FScaled = Definition.Scaled;
    FPixelsPerInch = Definition.PixelsPerInch;
    FTextHeight = Definition.TextHeight;
}

void TForm::SetBorderIcons(TBorderIcons Value)
{
    FBorderIcons = Value;
    Widget()->setWindowFlags(FlagsFor(Value));
}

void TForm::SetActiveControl(TWinControl* Control)
{
    FActiveControl = Control;
    // Before the first show the control is just remembered; VisibleChanging focuses it when the
    // form appears.
    if (FShown && Control)
        Control->SetFocus();
}

void TForm::Close()
{
    Widget()->close();
}

void TForm::AfterConstruction()
{
    // CreateForm calls this after it has set its Reference and the main form, so a handler can
    // already use both.
    if (OnCreate)
        OnCreate(this);
}

void TForm::CaptionChanged()
{
    Widget()->setWindowTitle(ToQString(Caption()));
}

void TForm::VisibleChanging(bool Value)
{
    // FShown stays true when the form is hidden, so showing it again neither moves it nor picks
    // another active control.
    if (!Value || FShown)
        return;
    FShown = true;
    PlaceOnFirstShow();
    if (!FActiveControl)
        FActiveControl = FirstTabStop();
    if (FActiveControl)
        FActiveControl->SetFocus();
}

void TForm::Activated()
{
    if (FActiveControl && !FActiveControl->Focused())
        FActiveControl->SetFocus();
}

// The client area goes to the middle of the screen, but never left of or above the desktop. The frame
// is not known before the window manager has it, so the client area is what is centred.
void TForm::PlaceOnFirstShow()
{
    if (!Centred(FPosition))
        return;
    const QScreen* Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    const QRect Whole = Screen->geometry();
    const QRect Desktop = Screen->availableGeometry();
    // On a 1920 × 1080 screen a 400 × 300 client area goes to (760, 390). One wider than the
    // screen would get a negative offset, which the maximum replaces with the desktop's edge.
    const int X = std::max(Whole.x() + (Whole.width() - ClientWidth()) / 2, Desktop.x());
    const int Y = std::max(Whole.y() + (Whole.height() - ClientHeight()) / 2, Desktop.y());
    Widget()->setGeometry(X, Y, ClientWidth(), ClientHeight());
}

TWinControl* TForm::FirstTabStop() const
{
    TWinControl* First = nullptr;
    for (int I = 0; I < ControlCount(); ++I) {
        auto* Candidate = dynamic_cast<TWinControl*>(Controls(I));
        if (!Candidate || !Candidate->TabStop() || !Candidate->CanFocus())
            continue;
        // The strict comparison lets the earlier child win when two have the same tab order.
        if (!First || Candidate->TabOrder() < First->TabOrder())
            First = Candidate;
    }
    return First;
}

void TApplication::Run()
{
    if (!FMainForm)
        return;
    FMainForm->Show();
    FMainForm->Widget()->activateWindow();
    QApplication::exec();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}
void TApplication::Terminate()
{
    QCoreApplication::quit();
}

struct TPlatform::TState
{
    std::unique_ptr<QApplication> Toolkit;
    ULONG_PTR GdiplusToken = 0;
};

TPlatform::TPlatform(int& argc, char** argv) : FState(std::make_unique<TState>())
{
    // Sizes and positions are device pixels, never scaled to the screen's resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Qt reads the scaling variable while this object is built, so it has to be set beforehand.
    FState->Toolkit = std::make_unique<QApplication>(argc, argv);
    // The free, metric-compatible counterpart of the Japanese face the forms name.
    for (const char* Name : {"ＭＳ Ｐゴシック", "MS PGothic"})
        QFont::insertSubstitution(QString::fromUtf8(Name), QStringLiteral("IPAPGothic"));
    const GdiplusStartupInput Input;
    GdiplusStartup(&FState->GdiplusToken, &Input, nullptr);
    Application = new TApplication;
}

TPlatform::~TPlatform()
{
    // FState is destroyed after this body, so the QApplication outlives both the Application
    // object and the drawing library.
    delete Application;
    Application = nullptr;
    GdiplusShutdown(FState->GdiplusToken);
}
