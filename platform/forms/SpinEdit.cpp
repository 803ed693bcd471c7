#include "platform/forms/SpinEdit.h"

#include "platform/forms/Beep.h"
#include "platform/forms/Conversions.h"
#include "platform/forms/DefaultFontInPlace.h"
#include "platform/forms/SpinText.h"

#include <QAbstractSpinBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <string>
#include <utility>

namespace {

bool IsTypedTextAccepted(const QString& Text)
{
    const QString Separator = QLocale().decimalPoint();
    const char32_t DecimalSeparator = Separator.isEmpty() ? U'.' : Separator.toStdU32String().front();
    for (char32_t Character : Text.toStdU32String())
        if (!IsTypedCharacterAccepted(Character, DecimalSeparator))
            return false;
    return true;
}

} // namespace

// Qt's spin box frame and step buttons around a line edit that takes any text: the spin box's own
// rules, not Qt's, decide what the text may hold and what it reads as.
class TSpinWidget final : public QAbstractSpinBox, public TControlWidget
{
public:
    TSpinWidget()
    {
        lineEdit()->setText(FShownText);
        QObject::connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& Text) {
            const QString Old = std::exchange(FShownText, Text);
            auto* Spin = SpinEdit();
            if (!Spin)
                return;
            Announcer().TextChanged(*this, Old, Text, Spin->Value());
            Spin->Change();
        });
    }

    QWidget* Widget() override { return this; }
    QLineEdit* Editor() const { return lineEdit(); }

    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    void fixup(QString&) const override {}

    void stepBy(int Steps) override
    {
        if (auto* Spin = SpinEdit())
            Spin->Step(Steps);
    }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled Enabled = StepNone;
        if (auto* Spin = SpinEdit()) {
            if (WouldChange(*Spin, +1))
                Enabled |= StepUpEnabled;
            if (WouldChange(*Spin, -1))
                Enabled |= StepDownEnabled;
        }
        return Enabled;
    }

    void keyPressEvent(QKeyEvent* Event) override
    {
        const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        // With Ctrl held a key is a command (select all, copy, paste, undo), never a typed character.
        const bool Command = Event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (Enter || (!Command && !IsTypedTextAccepted(Event->text()))) {
            Beep();
            Event->accept();
            return;
        }
        QAbstractSpinBox::keyPressEvent(Event);
    }

    // Qt hands what an input method commits straight on to the line edit, past inputMethodEvent, so the
    // commit is filtered here, on its way in.
    bool event(QEvent* Event) override
    {
        if (Event->type() == QEvent::InputMethod) {
            auto* Input = static_cast<QInputMethodEvent*>(Event);
            if (!IsTypedTextAccepted(Input->commitString())) {
                Beep();
                Input->setCommitString(QString());
            }
        }
        return QAbstractSpinBox::event(Event);
    }

    // The focus entering the box selects its whole text, so that typing replaces the value, unless a
    // click brought it, which puts the caret where it clicked. The window coming back or a popup closing
    // gives the focus back to a box it never left: what was selected stays.
    void focusInEvent(QFocusEvent* Event) override
    {
        QAbstractSpinBox::focusInEvent(Event);
        if (std::exchange(FHoldsFocus, true) || Event->reason() == Qt::MouseFocusReason)
            return;
        selectAll();
    }

    // Only the focus going to another control leaves the box: a window losing activation or a popup
    // menu opening over it does not.
    void focusOutEvent(QFocusEvent* Event) override
    {
        QAbstractSpinBox::focusOutEvent(Event);
        const bool Leaves =
            Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason;
        if (!Leaves)
            return;
        FHoldsFocus = false;
        if (auto* Spin = SpinEdit())
            Spin->DoExit();
    }

private:
    TSpinEdit* SpinEdit() const { return static_cast<TSpinEdit*>(Control()); }

    // What assistive technologies were last told the text is.
    QString FShownText = QStringLiteral("0");
    // The focus is in the box, or only away with the window's activation or under a popup.
    bool FHoldsFocus = false;

    bool WouldChange(const TSpinEdit& Spin, int Steps) const
    {
        return lineEdit()->text() != QString::number(Spin.SteppedValue(Steps));
    }
};

namespace {

// Made in the toolkit's default font, the line edit would open a face the window never shows, found
// through the system's whole list of fallbacks for the default family: a twentieth of the work before
// the first frame, and half a megabyte. Made while the owner's font is the default, it opens the face
// its form shows anyway, and the widget then takes its font as the real default gives it, as if it had
// been made in it; a form being built tells its widgets of their fonts once it is built.
TSpinWidget* NewSpinWidget(TComponent* AOwner)
{
    auto* Owner = dynamic_cast<TControl*>(AOwner);
    if (!Owner)
        return new TSpinWidget;
    TSpinWidget* Made = nullptr;
    {
        const TDefaultFontInPlace OwnersFont(Owner->Widget()->font());
        Made = new TSpinWidget;
    }
    Made->setFont(QFont());
    return Made;
}

} // namespace

TSpinEdit::TSpinEdit(TComponent* AOwner) : TWinControl(AOwner, NewSpinWidget(AOwner))
{
    SetTabStop(true);
    SetBounds(0, 0, 121, 22);
}

void TSpinEdit::ReadDefinition(const TSpinEditDefinition& Definition)
{
    SetBounds(Definition.Left, Definition.Top, Definition.Width, Definition.Height);
    ReadFontDefinition(*Font(), Definition.Font);
    SetMaxValue(Definition.MaxValue);
    SetMinValue(Definition.MinValue);
    SetParentFont(Definition.ParentFont);
    SetTabOrder(Definition.TabOrder);
    SetValue(Definition.Value);
}

TSpinWidget* TSpinEdit::SpinWidget() const
{
    return static_cast<TSpinWidget*>(Widget());
}

int TSpinEdit::Value() const
{
    return ParseSpinValue(Text()).value_or(FMinValue);
}

void TSpinEdit::SetValue(int Value)
{
    SetText(std::to_string(ClampedSpinValue(Value, FMinValue, FMaxValue)));
}

std::string TSpinEdit::Text() const
{
    return ToStdString(SpinWidget()->Editor()->text());
}

// Qt's line edit raises no change when the text stays the same.
void TSpinEdit::SetText(const std::string& Value)
{
    SpinWidget()->Editor()->setText(ToQString(Value));
}

int TSpinEdit::SteppedValue(int Steps) const
{
    return SteppedSpinValue(Value(), Steps, Increment, FMinValue, FMaxValue);
}

void TSpinEdit::Step(int Steps)
{
    SetText(std::to_string(SteppedValue(Steps)));
}

void TSpinEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TSpinEdit::DoExit()
{
    const int Current = Value();
    if (ClampedSpinValue(Current, FMinValue, FMaxValue) != Current)
        SetValue(Current);
}
