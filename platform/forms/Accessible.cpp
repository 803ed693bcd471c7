#include "platform/forms/Accessible.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Conversions.h"
#include "platform/forms/SpinEdit.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

QString InUserLanguage(const TUserText& Text)
{
    const bool Japanese = QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("ja"));
    return ToQString(Japanese && !Text.Japanese.empty() ? Text.Japanese : Text.English);
}

TControl* ControlOf(QObject* Object)
{
    auto* Widget = dynamic_cast<TControlWidget*>(Object);
    return Widget ? Widget->Control() : nullptr;
}

// Client pixels to the screen, cut to the widget; empty where nothing of it lies inside.
QRect OnScreen(const QWidget& Widget, const TRect& Bounds)
{
    const QRect Inside =
        QRect(QPoint(Bounds.Left, Bounds.Top), QPoint(Bounds.Right - 1, Bounds.Bottom - 1)) & Widget.rect();
    return Inside.isEmpty() ? QRect() : Inside.translated(Widget.mapToGlobal(QPoint(0, 0)));
}

// What a control shows beside its widget, with no widget of its own and no children: it lives as long
// as the control's interface, which registers it with Qt and deletes it.
class TAccessibleLeaf : public QAccessibleInterface
{
public:
    explicit TAccessibleLeaf(QWidget* Owner) : FOwner(Owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FOwner ? FOwner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return FOwner ? QAccessible::queryAccessibleInterface(FOwner) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<QWidget> FOwner;
};

// A part of a control, such as a handle of the panel's picture.
class TAccessiblePartInterface final : public TAccessibleLeaf
{
public:
    TAccessiblePartInterface(QWidget* Owner, int Index) : TAccessibleLeaf(Owner), FIndex(Index) {}

    bool isValid() const override { return Part().has_value(); }

    QString text(QAccessible::Text Kind) const override
    {
        const auto Found = Part();
        return Found && Kind == QAccessible::Name ? InUserLanguage(Found->Name) : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }

    // A part is found with the pointer or the eyes, never with the keyboard: the spin box keeps the focus.
    QAccessible::State state() const override
    {
        QAccessible::State State;
        if (rect().isEmpty())
            State.invisible = State.offscreen = true;
        return State;
    }

    // On the screen, as far as it lies inside the control.
    QRect rect() const override
    {
        const auto Found = Part();
        return Found && FOwner ? OnScreen(*FOwner, Found->Bounds) : QRect();
    }

private:
    std::optional<TAccessiblePart> Part() const
    {
        TControl* Control = FOwner ? ControlOf(FOwner.data()) : nullptr;
        if (!Control)
            return std::nullopt;
        std::vector<TAccessiblePart> Parts = Control->AccessibleParts();
        if (FIndex >= static_cast<int>(Parts.size()))
            return std::nullopt;
        return Parts[FIndex];
    }

    int FIndex;
};

// What a picture says aloud once it has settled: a notification, since screen readers speak one as it
// shows wherever the focus is. Orca speaks a description change only for the object with the focus, and
// the focus stays in the spin box. What it says is its name: once Orca 43 has spoken a notification's
// description it keeps the next description it comes to silent, so every other one would go unheard.
class TAccessibleNotice final : public TAccessibleLeaf
{
public:
    explicit TAccessibleNotice(QWidget* Owner) : TAccessibleLeaf(Owner) {}

    bool isValid() const override { return FOwner; }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? FSaid : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }

    // Shown once it has had something to say, and never with the keyboard's focus.
    QAccessible::State state() const override
    {
        QAccessible::State State;
        State.invisible = FSaid.isEmpty();
        return State;
    }
    QRect rect() const override { return {}; }

    void Say(const QString& Text)
    {
        FSaid = Text;
        QAccessibleEvent Event(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&Event);
    }

private:
    QString FSaid;
};

// A window, a panel, a picture: named and described as the control says, its parts as its children.
class TAccessibleControl final : public QAccessibleWidget
{
public:
    explicit TAccessibleControl(QWidget* Widget) : QAccessibleWidget(Widget)
    {
        if (QAccessible::isActive())
            TakeBaseline();
        else
            AwaitingListener().push_back(this);
        if (TControl* Control = ControlOf(Widget); Control && Control->AccessibleRole() == arPicture)
            FNotice = QAccessible::registerAccessibleInterface(new TAccessibleNotice(Widget));
    }

    ~TAccessibleControl() override
    {
        auto& Awaiting = AwaitingListener();
        Awaiting.erase(std::remove(Awaiting.begin(), Awaiting.end(), this), Awaiting.end());
        for (QAccessible::Id Id : FParts)
            QAccessible::deleteAccessibleInterface(Id);
        if (FNotice)
            QAccessible::deleteAccessibleInterface(FNotice);
    }

    QAccessible::Role role() const override
    {
        TControl* Control = ControlOf(widget());
        if (Control && Control->AccessibleRole() == arPicture)
            return QAccessible::Graphic;
        // A frame, so that a screen reader announces the window by its caption as it becomes active.
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Pane;
    }

    QString text(QAccessible::Text Kind) const override
    {
        if (TControl* Control = ControlOf(widget())) {
            const QString Text = Kind == QAccessible::Name ? InUserLanguage(Control->AccessibleName())
                                 : Kind == QAccessible::Description
                                     ? InUserLanguage(Control->AccessibleDescription())
                                     : QString();
            if (!Text.isEmpty())
                return Text;
        }
        return QAccessibleWidget::text(Kind);
    }

    // The child widgets, the parts, and last the notice.
    int childCount() const override
    {
        return QAccessibleWidget::childCount() + PartCount() + (FNotice ? 1 : 0);
    }

    QAccessibleInterface* child(int Index) const override
    {
        const int Widgets = QAccessibleWidget::childCount();
        const int Parts = PartCount();
        if (Index < Widgets)
            return QAccessibleWidget::child(Index);
        if (Index - Widgets < Parts)
            return Part(Index - Widgets);
        return Index - Widgets == Parts && FNotice ? QAccessible::accessibleInterface(FNotice) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        for (int I = 0; I < static_cast<int>(FParts.size()); ++I)
            if (QAccessible::accessibleInterface(FParts[I]) == Child)
                return QAccessibleWidget::childCount() + I;
        if (FNotice && QAccessible::accessibleInterface(FNotice) == Child)
            return QAccessibleWidget::childCount() + PartCount();
        return QAccessibleWidget::indexOfChild(Child);
    }

    // The topmost part under the point, the one painted last, else a child widget.
    QAccessibleInterface* childAt(int X, int Y) const override
    {
        for (int I = PartCount() - 1; I >= 0; --I)
            if (QAccessibleInterface* Found = Part(I); Found->rect().contains(X, Y))
                return Found;
        return QAccessibleWidget::childAt(X, Y);
    }

    // What the control painted is told once the loop has handled the input that came with it: a burst of
    // moves painted one by one, or merged into one frame, is told once, as it ended.
    void Painted() { Schedule(); }

    // While a mouse button is held on the control, what it shows is not said aloud: only where it ends.
    void MouseHeld(bool Held)
    {
        FHeld = Held;
        if (!Held)
            Schedule();
    }

    // Qt asks for the interfaces of the widgets it shows whether or not anybody listens: what the control
    // says of itself is first built once an assistive technology listens, and changes are told from
    // what it said then.
    static void ListenerCame()
    {
        for (TAccessibleControl* Control : std::exchange(AwaitingListener(), {}))
            Control->TakeBaseline();
    }

private:
    static std::vector<TAccessibleControl*>& AwaitingListener()
    {
        static std::vector<TAccessibleControl*> Awaiting;
        return Awaiting;
    }

    void TakeBaseline()
    {
        FDescription = text(QAccessible::Description);
        FSpoken = FDescription;
        FPartBounds = PartBounds();
    }

    void Schedule()
    {
        if (std::exchange(FPending, true))
            return;
        QTimer::singleShot(0, widget(), [Id = QAccessible::uniqueId(this)] {
            if (auto* Control = dynamic_cast<TAccessibleControl*>(QAccessible::accessibleInterface(Id)))
                Control->Announce();
        });
    }

    void Announce()
    {
        FPending = false;
        AnnounceChanges();
        if (FNotice && !FHeld && FDescription != FSpoken) {
            FSpoken = FDescription;
            static_cast<TAccessibleNotice*>(QAccessible::accessibleInterface(FNotice))->Say(FSpoken);
        }
    }

    // Announces what changed since the last announcement, whoever has read it since. A part's new place
    // reaches Qt's own update handlers, but Qt 6.4 passes it on to no platform (AT-SPI's bounds-changed
    // is never sent): an assistive technology reads the parts' extents when it asks.
    void AnnounceChanges()
    {
        if (QString Now = text(QAccessible::Description); Now != FDescription) {
            FDescription = std::move(Now);
            QAccessibleEvent Event(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&Event);
        }
        std::vector<QRect> Now = PartBounds();
        for (int I = 0; I < static_cast<int>(Now.size()); ++I) {
            if (I < static_cast<int>(FPartBounds.size()) && FPartBounds[I] == Now[I])
                continue;
            QAccessibleEvent Event(Part(I), QAccessible::LocationChanged);
            QAccessible::updateAccessibility(&Event);
        }
        FPartBounds = std::move(Now);
    }

    int PartCount() const
    {
        TControl* Control = ControlOf(widget());
        return Control ? static_cast<int>(Control->AccessibleParts().size()) : 0;
    }

    // Made when first asked for, and kept: an assistive technology knows a part by the same object
    // while the control lives.
    QAccessibleInterface* Part(int Index) const
    {
        while (static_cast<int>(FParts.size()) <= Index)
            FParts.push_back(QAccessible::registerAccessibleInterface(
                new TAccessiblePartInterface(widget(), static_cast<int>(FParts.size()))));
        return QAccessible::accessibleInterface(FParts[Index]);
    }

    std::vector<QRect> PartBounds() const
    {
        std::vector<QRect> Bounds;
        if (TControl* Control = ControlOf(widget()))
            for (const TAccessiblePart& Each : Control->AccessibleParts())
                Bounds.push_back(OnScreen(*widget(), Each.Bounds));
        return Bounds;
    }

    mutable std::vector<QAccessible::Id> FParts;
    QAccessible::Id FNotice = 0;
    QString FDescription;
    // What the notice last said, or the description when there was nothing to say yet.
    QString FSpoken;
    std::vector<QRect> FPartBounds;
    bool FPending = false;
    bool FHeld = false;
};

// The spin box's value is what its text reads as, by the spin box's own rules; setting it is typing that
// number, and its increase and decrease are the step buttons. Its text is the line edit's, read and
// edited here, since Qt gives a spin box's line edit no text interface of its own.
class TAccessibleSpinEdit final : public QAccessibleWidget,
                                  public QAccessibleValueInterface,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface
{
public:
    explicit TAccessibleSpinEdit(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType Kind) override
    {
        if (Kind == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (Kind == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (Kind == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Kind);
    }

    QString text(QAccessible::Text Kind) const override
    {
        TSpinEdit* Spin = SpinEdit();
        if (Spin && Kind == QAccessible::Name && !Spin->AccessibleName().English.empty())
            return InUserLanguage(Spin->AccessibleName());
        if (Kind == QAccessible::Value)
            return Editor()->text();
        return QAccessibleWidget::text(Kind);
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::increaseAction()
                                                << QAccessibleActionInterface::decreaseAction();
    }

    void doAction(const QString& Name) override
    {
        TSpinEdit* Spin = SpinEdit();
        if (Spin && Name == QAccessibleActionInterface::increaseAction())
            Spin->Step(+1);
        else if (Spin && Name == QAccessibleActionInterface::decreaseAction())
            Spin->Step(-1);
        else
            QAccessibleWidget::doAction(Name);
    }

    // The value

    QVariant currentValue() const override
    {
        TSpinEdit* Spin = SpinEdit();
        return Spin ? QVariant(Spin->Value()) : QVariant();
    }

    // A whole number, as the box holds; a fraction goes to the nearest one and a number past the 32-bit
    // range to its end, since nobody could type those.
    void setCurrentValue(const QVariant& Value) override
    {
        TSpinEdit* Spin = SpinEdit();
        bool IsNumber = false;
        const double Number = Value.toDouble(&IsNumber);
        if (!Spin || !IsNumber || !std::isfinite(Number))
            return;
        const double Whole = std::clamp(std::round(Number), double(std::numeric_limits<int32_t>::min()),
                                        double(std::numeric_limits<int32_t>::max()));
        Spin->SetText(std::to_string(static_cast<int32_t>(Whole)));
    }

    QVariant maximumValue() const override
    {
        TSpinEdit* Spin = SpinEdit();
        return Spin ? QVariant(Spin->MaxValue()) : QVariant();
    }
    QVariant minimumValue() const override
    {
        TSpinEdit* Spin = SpinEdit();
        return Spin ? QVariant(Spin->MinValue()) : QVariant();
    }
    QVariant minimumStepSize() const override { return TSpinEdit::Increment; }

    // The text

    QString text(int StartOffset, int EndOffset) const override
    {
        return Editor()->text().mid(StartOffset, EndOffset - StartOffset);
    }
    int characterCount() const override { return static_cast<int>(Editor()->text().size()); }
    int cursorPosition() const override { return Editor()->cursorPosition(); }
    void setCursorPosition(int Position) override { Editor()->setCursorPosition(Position); }

    int selectionCount() const override { return Editor()->hasSelectedText() ? 1 : 0; }
    void selection(int Index, int* StartOffset, int* EndOffset) const override
    {
        *StartOffset = *EndOffset = 0;
        if (Index != 0 || !Editor()->hasSelectedText())
            return;
        *StartOffset = Editor()->selectionStart();
        *EndOffset = Editor()->selectionEnd();
    }
    void addSelection(int StartOffset, int EndOffset) override { setSelection(0, StartOffset, EndOffset); }
    void removeSelection(int Index) override
    {
        if (Index == 0)
            Editor()->deselect();
    }
    void setSelection(int Index, int StartOffset, int EndOffset) override
    {
        if (Index == 0)
            Editor()->setSelection(StartOffset, EndOffset - StartOffset);
    }

    QString attributes(int Offset, int* StartOffset, int* EndOffset) const override
    {
        *StartOffset = *EndOffset = Offset;
        return {};
    }

    // Where a character lies on the screen, from the cursor's place at it; the line edit keeps its text in
    // view itself.
    QRect characterRect(int Offset) const override
    {
        QLineEdit* Edit = Editor();
        const QString Text = Edit->text();
        if (Offset < 0 || Offset >= Text.size())
            return {};
        const int Cursor = Edit->cursorPosition();
        const QRect At = Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics Metrics = Edit->fontMetrics();
        const int Left = At.left() - Metrics.horizontalAdvance(Text.left(Cursor)) +
                         Metrics.horizontalAdvance(Text.left(Offset));
        const QRect Local(Left, At.top(), Metrics.horizontalAdvance(Text.at(Offset)), At.height());
        return Local.translated(Edit->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& Point) const override
    {
        return Editor()->cursorPositionAt(Editor()->mapFromGlobal(Point));
    }
    void scrollToSubstring(int, int) override {}

    // Editing: as pasting, the text goes in unfiltered, and every change reaches the program.

    void deleteText(int StartOffset, int EndOffset) override { replaceText(StartOffset, EndOffset, {}); }
    void insertText(int Offset, const QString& Text) override
    {
        Editor()->setCursorPosition(Offset);
        Editor()->insert(Text);
    }
    void replaceText(int StartOffset, int EndOffset, const QString& Text) override
    {
        Editor()->setSelection(StartOffset, EndOffset - StartOffset);
        Editor()->insert(Text);
    }

private:
    TSpinEdit* SpinEdit() const { return dynamic_cast<TSpinEdit*>(ControlOf(widget())); }
    QLineEdit* Editor() const { return static_cast<QAbstractSpinBox*>(widget())->findChild<QLineEdit*>(); }
};

// Asked for every class a widget derives from, most derived first: the first answer is kept.
QAccessibleInterface* ControlInterface(const QString&, QObject* Object)
{
    auto* Widget = qobject_cast<QWidget*>(Object);
    if (!Widget || !dynamic_cast<TControlWidget*>(Object))
        return nullptr;
    if (qobject_cast<QAbstractSpinBox*>(Widget))
        return new TAccessibleSpinEdit(Widget);
    return new TAccessibleControl(Widget);
}

// The one stretch where New differs from Old, what was there and what is there now: told as such, it
// rebuilds the new text from the old exactly.
struct TTextChange
{
    int Position = 0;
    QString Removed;
    QString Inserted;
};

TTextChange ChangeBetween(const QString& Old, const QString& New)
{
    const qsizetype Shorter = std::min(Old.size(), New.size());
    qsizetype Front = 0;
    while (Front < Shorter && Old[Front] == New[Front])
        ++Front;
    qsizetype Back = 0;
    while (Back < Shorter - Front && Old[Old.size() - 1 - Back] == New[New.size() - 1 - Back])
        ++Back;
    // Never between the halves of a character outside the basic plane.
    if (Front > 0 && Old[Front - 1].isHighSurrogate())
        --Front;
    if (Back > 0 && Old[Old.size() - Back].isLowSurrogate())
        --Back;
    return {static_cast<int>(Front), Old.mid(Front, Old.size() - Front - Back),
            New.mid(Front, New.size() - Front - Back)};
}

// Set while the layer tells a spin box's change itself.
bool TellingSpinChange = false;
QAccessible::UpdateHandler Previous = nullptr;

// A spin box tells each change of its text itself, once. Qt's line edit inside it reports the same
// edits as the spin box's, but a text set whole only after the program's handler has run (so that a
// change the handler makes in turn comes out before the one that caused it) and an undo not at all,
// and Qt's spin box adds a value change of its own to each arrow key: those go no further.
bool RepeatsASpinBox(const QAccessibleEvent& Event)
{
    switch (Event.type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::ValueChanged:
        return !TellingSpinChange && dynamic_cast<TSpinEdit*>(ControlOf(Event.object()));
    default:
        return false;
    }
}

void PassOn(QAccessibleEvent* Event)
{
    if (RepeatsASpinBox(*Event))
        return;
    if (Previous) {
        Previous(Event);
        return;
    }
    // With no handler installed, Qt hands an event to the platform's accessibility (AT-SPI on Linux).
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(Event);
    QAccessible::installUpdateHandler(PassOn);
}

TAccessibleControl* ListenedTo(QWidget& Widget)
{
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<TAccessibleControl*>(QAccessible::queryAccessibleInterface(&Widget));
}

class TListenerWatch final : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool Active) override
    {
        if (Active)
            TAccessibleControl::ListenerCame();
    }
};

// Nothing is built while no assistive technology listens.
class TAnnouncer final : public TAccessibleAnnouncer
{
public:
    void NameChanged(QWidget& Widget) override
    {
        if (!QAccessible::isActive())
            return;
        QAccessibleEvent Event(&Widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&Event);
    }

    void Painted(QWidget& Widget) override
    {
        if (TAccessibleControl* Control = ListenedTo(Widget))
            Control->Painted();
    }

    void MouseHeld(QWidget& Widget, bool Held) override
    {
        if (TAccessibleControl* Control = ListenedTo(Widget))
            Control->MouseHeld(Held);
    }

    void TextChanged(QWidget& Widget, const QString& Old, const QString& New, int Value) override
    {
        if (!QAccessible::isActive())
            return;
        const TTextChange Change = ChangeBetween(Old, New);
        TellingSpinChange = true;
        QAccessibleTextUpdateEvent Text(&Widget, Change.Position, Change.Removed, Change.Inserted);
        QAccessible::updateAccessibility(&Text);
        QAccessibleValueChangeEvent Changed(&Widget, Value);
        QAccessible::updateAccessibility(&Changed);
        TellingSpinChange = false;
    }
};

} // namespace

void InstallAccessibleControls()
{
    static TAnnouncer Announcer;
    static TListenerWatch ListenerWatch;
    static const bool Installed = [] {
        QAccessible::installActivationObserver(&ListenerWatch);
        QAccessible::installFactory(ControlInterface);
        Previous = QAccessible::installUpdateHandler(PassOn);
        TControlWidget::SetAnnouncer(&Announcer);
        return true;
    }();
    (void)Installed;
}
