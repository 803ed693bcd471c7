#include "platform/forms/Form.h"

#include "platform/forms/Conversions.h"
#include "platform/forms/DesktopSize.h"
#include "platform/forms/FontChangesHeld.h"
#include "platform/forms/Widgets.h"
#include "platform/forms/WidgetSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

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
    return Position == poMainFormCenter;
}

} // namespace

TForm::TForm(TComponent* AOwner, const TFormDefinition& Definition)
    : TWinControl(AOwner, new TWindowWidget(FlagsFor(Definition.BorderIcons))),
      FFontChangesHeld(std::make_unique<TFontChangesHeld>())
{
    SetVisible(false);
    SetLeft(Definition.Left);
    SetTop(Definition.Top);
    SetCaption(Definition.Caption);
    SetClientHeight(Definition.ClientHeight);
    SetClientWidth(Definition.ClientWidth);
    SetColor(Definition.Color);
    ReadFontDefinition(*Font(), Definition.Font);
    FPosition = Definition.Position;
    KeepWithinDesktop();
    WatchDesktopSize(Widget(), [this] { KeepWithinDesktop(); });
}

TForm::~TForm() = default;

// A window is never larger than the desktop, all screens together, as on the platform the program was
// made for: beyond it there is nothing to see, and every paint would only cost more.
void TForm::KeepWithinDesktop()
{
    Widget()->setMaximumSize(DesktopSize(*Widget()));
}

void TForm::AfterConstruction()
{
    // Built: what OnCreate writes is laid out in the fonts the definition gave.
    FFontChangesHeld->Release();
    if (OnCreate)
        OnCreate(this);
}

void TForm::CaptionChanged()
{
    Widget()->setWindowTitle(ToQString(Caption()));
}

void TForm::VisibleChanging(bool Value)
{
    if (!Value || FShown)
        return;
    FShown = true;
    // Nothing is painted in a face the widget no longer has.
    FFontChangesHeld->Release();
    // Its own window first, so that the cap is the size of the desktop that window is on.
    Widget()->winId();
    // Gone from outside, the window is closed: Qt cannot make it again as it was, and the user could
    // not reach a program without one.
    WatchWindowLoss(Widget(), [this] { Widget()->close(); });
    KeepWithinDesktop();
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
        if (!First || Candidate->TabOrder() < First->TabOrder())
            First = Candidate;
    }
    return First;
}
