// The tension spin box in the program's own window on the offscreen platform: typed keys, pasted and
// input-method text, steps, the focus leaving, and the program writing the value, the text and the
// limits, inverted ones included.
//
// The real window rather than the text rules alone: what reaches the curve depends on the rules and on
// everything around them, Qt's line editing (selection, undo, cut and paste), the key filter and its
// beep, the step keys and their modifiers, the focus-out clamp, and the link to the panel. A fault in
// any of them shows here; the rules alone would hide all but their own.
//
// After every operation the box's text, as Qt holds it, is read independently: a decimal signed 32-bit
// integer, else MinValue. Value must give that reading, and each tension the link writes must be that
// reading / 100 as the nearest 32-bit float. Steps, written values and the focus-out clamp must land
// where the clamp puts them; refused keys must change nothing and beep once.

#include "QtFuzzMain.h"
#include "app/MainForm.h"
#include "curve/CurvePanel.h"
#include "platform/forms/Application.h"
#include "../CountingBeep.h"
#include "platform/forms/SpinEdit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

[[noreturn]] void Fail(const QString& What)
{
    std::fprintf(stderr, "==ERROR: %s\n", qPrintable(What));
    std::abort();
}

// The text as a decimal signed 32-bit integer: an optional sign and at least one ASCII digit, nothing
// else, within the 32-bit range however many leading zeros.
std::optional<int32_t> Reading(const QString& Text)
{
    QStringView Digits(Text);
    bool Negative = false;
    if (!Digits.isEmpty() && (Digits.front() == u'+' || Digits.front() == u'-')) {
        Negative = Digits.front() == u'-';
        Digits = Digits.mid(1);
    }
    if (Digits.isEmpty())
        return std::nullopt;
    for (QChar C : Digits)
        if (C < u'0' || C > u'9')
            return std::nullopt;
    while (Digits.size() > 1 && Digits.front() == u'0')
        Digits = Digits.mid(1);
    const QStringView Limit = Negative ? u"2147483648" : u"2147483647";
    if (Digits.size() > Limit.size() || (Digits.size() == Limit.size() && Digits.compare(Limit) > 0))
        return std::nullopt;
    int64_t Magnitude = 0;
    for (QChar C : Digits)
        Magnitude = Magnitude * 10 + (C.unicode() - u'0');
    return static_cast<int32_t>(Negative ? -Magnitude : Magnitude);
}

// Whether F is the 32-bit float nearest to V / 100, ties to the even one. A float times 100 and less
// an integer of about its size is exact in double precision, so the distances compare exactly.
bool IsNearestFloat(float F, int32_t V)
{
    if (!std::isfinite(F) || (V == 0 && std::signbit(F)))
        return false;
    auto Distance = [V](float C) { return std::abs(double(C) * 100 - double(V)); };
    const double Here = Distance(F);
    for (float Neighbour : {std::nextafter(F, -INFINITY), std::nextafter(F, INFINITY)}) {
        const double There = Distance(Neighbour);
        if (There < Here)
            return false;
        if (There == Here) {
            uint32_t Bits;
            std::memcpy(&Bits, &F, sizeof Bits);
            if (Bits & 1)
                return false;
        }
    }
    return true;
}

// Below MinValue gives MinValue, else above MaxValue gives MaxValue; with equal limits, only the
// 32-bit range holds.
int32_t Clamped(int64_t Value, int32_t MinValue, int32_t MaxValue)
{
    if (MinValue == MaxValue)
        return static_cast<int32_t>(std::clamp<int64_t>(Value, Int32Min, Int32Max));
    if (Value < MinValue)
        return MinValue;
    if (Value > MaxValue)
        return MaxValue;
    return static_cast<int32_t>(Value);
}

// What typing may insert: digits, the signs, the decimal separator and control characters but Enter's.
bool Typeable(const QString& Text)
{
    const char32_t Separator = QLocale().decimalPoint().toUcs4().value(0, U'.');
    for (char32_t C : Text.toUcs4()) {
        const bool Control = C < 0x20 || (C >= 0x7F && C < 0xA0);
        const bool Allowed = (C >= U'0' && C <= U'9') || C == U'+' || C == U'-' || C == Separator;
        if (C == U'\r' || C == U'\n' || !(Control || Allowed))
            return false;
    }
    return true;
}

struct TKey
{
    Qt::Key Key;
    const char* Text;
};

// Keys a keyboard sends, with the text the windowing system gives them.
constexpr TKey Keys[] = {
    {Qt::Key_0, "0"},          {Qt::Key_1, "1"},         {Qt::Key_2, "2"},         {Qt::Key_5, "5"},
    {Qt::Key_7, "7"},          {Qt::Key_9, "9"},         {Qt::Key_Plus, "+"},      {Qt::Key_Minus, "-"},
    {Qt::Key_Period, "."},     {Qt::Key_Comma, ","},     {Qt::Key_A, "a"},         {Qt::Key_C, "c"},
    {Qt::Key_V, "v"},          {Qt::Key_X, "x"},         {Qt::Key_Y, "y"},         {Qt::Key_Z, "z"},
    {Qt::Key_Space, " "},      {Qt::Key_Return, "\r"},   {Qt::Key_Enter, "\r"},    {Qt::Key_Return, ""},
    {Qt::Key_Backspace, "\b"}, {Qt::Key_Delete, "\x7f"}, {Qt::Key_Left, ""},       {Qt::Key_Right, ""},
    {Qt::Key_Home, ""},        {Qt::Key_End, ""},        {Qt::Key_Up, ""},         {Qt::Key_Down, ""},
    {Qt::Key_PageUp, ""},      {Qt::Key_PageDown, ""},   {Qt::Key_Escape, "\x1b"}, {Qt::Key_Tab, "\t"},
    {Qt::Key_Insert, ""},      {Qt::Key_unknown, "\n"},
};

Qt::KeyboardModifiers ModifiersOf(uint8_t Bits)
{
    Qt::KeyboardModifiers Result;
    if (Bits & 1)
        Result |= Qt::ShiftModifier;
    if (Bits & 2)
        Result |= Qt::ControlModifier;
    if (Bits & 4)
        Result |= Qt::AltModifier;
    if (Bits & 8)
        Result |= Qt::MetaModifier;
    if (Bits & 16)
        Result |= Qt::KeypadModifier;
    return Result;
}

class TSpinFuzzer
{
public:
    TSpinFuzzer()
    {
        Application->CreateForm(Form1);
        Form1->Show();
        Form1->Widget()->activateWindow();
        QCoreApplication::processEvents();
        Spin = Form1->SpinEdit1;
        Box = static_cast<QAbstractSpinBox*>(Spin->Widget());
        Editor = Box->findChild<QLineEdit*>();
        if (!Editor)
            Fail("no line edit in the spin box");
        auto Link = Spin->OnChange;
        Spin->OnChange = [this, Link](TObject* Sender) {
            Link(Sender);
            ++Changes;
            CheckTension("a change of the text");
        };
    }

    void Run(TFuzzInput& Input)
    {
        Reset();
        while (!Input.AtEnd())
            Operate(Input);
        // What the loop would do next: paint the window with the tension the box has given the curve.
        QCoreApplication::processEvents();
    }

private:
    TSpinEdit* Spin = nullptr;
    QAbstractSpinBox* Box = nullptr;
    QLineEdit* Editor = nullptr;
    int Changes = 0;

    // The window as the program starts it, with nothing to undo and nothing on the clipboard.
    void Reset()
    {
        QGuiApplication::clipboard()->clear();
        Spin->SetMinValue(0);
        Spin->SetMaxValue(250);
        Spin->SetText("");
        Spin->SetValue(50);
        if (Editor->text() != u"50" || Editor->isUndoAvailable())
            Fail("the box did not start afresh");
    }

    int32_t ReadingNow() const { return Reading(Editor->text()).value_or(Spin->MinValue()); }

    QString Describe() const
    {
        return QString("text \"%1\", limits %2..%3, tension %4")
            .arg(Editor->text())
            .arg(Spin->MinValue())
            .arg(Spin->MaxValue())
            .arg(double(Form1->MyPanel->CurveTension()), 0, 'g', 9);
    }

    void CheckTension(const char* After) const
    {
        if (!IsNearestFloat(Form1->MyPanel->CurveTension(), ReadingNow()))
            Fail(QString("after %1: the tension is not the reading / 100; %2").arg(After, Describe()));
    }

    void Key(Qt::Key Code, const QString& Text, Qt::KeyboardModifiers Modifiers)
    {
        QKeyEvent Press(QEvent::KeyPress, Code, Modifiers, Text);
        QCoreApplication::sendEvent(Box, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Code, Modifiers, Text);
        QCoreApplication::sendEvent(Box, &Release);
    }

    // The steps an arrow or page key makes, if it is one: the step modifier, Ctrl, gives ten at once.
    static std::optional<int> StepsOf(Qt::Key Code, Qt::KeyboardModifiers Modifiers)
    {
        const int Ten = Modifiers & Qt::ControlModifier ? 10 : 1;
        switch (Code) {
        case Qt::Key_Up:
            return Ten;
        case Qt::Key_Down:
            return -Ten;
        case Qt::Key_PageUp:
            return 10;
        case Qt::Key_PageDown:
            return -10;
        default:
            return std::nullopt;
        }
    }

    void Operate(TFuzzInput& Input)
    {
        const QString Before = Editor->text();
        const int32_t ReadingBefore = ReadingNow();
        const uint64_t BeepsBefore = BeepCount();
        Changes = 0;
        std::optional<QString> Expected; // the text the operation must leave, where it is known
        bool Refused = false;
        QString Operation;

        switch (Input.Byte() % 10) {
        case 0: {
            const TKey& K = Keys[Input.Byte() % std::size(Keys)];
            const Qt::KeyboardModifiers Modifiers = ModifiersOf(Input.Byte());
            const QString Text = QString::fromLatin1(K.Text);
            Operation = QString("key %1 \"%2\" modifiers %3")
                            .arg(int(K.Key), 0, 16)
                            .arg(Text)
                            .arg(Modifiers.toInt(), 0, 16);
            const bool Command = Modifiers & (Qt::ControlModifier | Qt::MetaModifier);
            Refused = K.Key == Qt::Key_Return || K.Key == Qt::Key_Enter || (!Command && !Typeable(Text));
            if (const auto Steps = StepsOf(K.Key, Modifiers); Steps && !Refused)
                Expected = QString::number(
                    Clamped(int64_t{ReadingBefore} + *Steps, Spin->MinValue(), Spin->MaxValue()));
            Key(K.Key, Text, Modifiers);
            break;
        }
        case 1: {
            // A key carrying any character, as an input method or a foreign layout sends it.
            const char32_t Character = (Input.Take<uint32_t>() & 0x1FFFFF) % 0x110000;
            const Qt::KeyboardModifiers Modifiers = ModifiersOf(Input.Byte());
            const QString Text = QString::fromUcs4(&Character, 1);
            Operation = QString("character U+%1 modifiers %2")
                            .arg(uint32_t(Character), 0, 16)
                            .arg(Modifiers.toInt(), 0, 16);
            const bool Command = Modifiers & (Qt::ControlModifier | Qt::MetaModifier);
            Refused = !Command && !Typeable(Text);
            Key(Qt::Key_unknown, Text, Modifiers);
            break;
        }
        case 2: {
            const QString Text = QString::fromStdString(Input.Text());
            Operation = "paste \"" + Text + "\"";
            QGuiApplication::clipboard()->setText(Text);
            Key(Qt::Key_V, QString(), Qt::ControlModifier);
            break;
        }
        case 3: {
            const QString Text = QString::fromStdString(Input.Text());
            Operation = "input method \"" + Text + "\"";
            Refused = !Typeable(Text);
            QInputMethodEvent Event(QString(), {});
            Event.setCommitString(Text);
            QCoreApplication::sendEvent(Box, &Event);
            break;
        }
        case 4: {
            const int32_t Value = Input.Int32();
            Operation = QString("write the value %1").arg(Value);
            Expected = QString::number(Clamped(Value, Spin->MinValue(), Spin->MaxValue()));
            Spin->SetValue(Value);
            break;
        }
        case 5: {
            const int32_t Value = Input.Int32();
            Operation = QString("write MinValue %1").arg(Value);
            Expected = Before;
            Spin->SetMinValue(Value);
            break;
        }
        case 6: {
            const int32_t Value = Input.Int32();
            Operation = QString("write MaxValue %1").arg(Value);
            Expected = Before;
            Spin->SetMaxValue(Value);
            break;
        }
        case 7: {
            const int32_t Steps = Input.Int32();
            Operation = QString("step by %1").arg(Steps);
            Expected =
                QString::number(Clamped(int64_t{ReadingBefore} + Steps, Spin->MinValue(), Spin->MaxValue()));
            Box->stepBy(Steps);
            break;
        }
        case 8: {
            // The focus goes and comes back: only its going to another control clamps the text.
            const auto Reason = static_cast<Qt::FocusReason>(Input.Byte() % (Qt::NoFocusReason + 1));
            Operation = QString("focus out and in, reason %1").arg(int(Reason));
            const bool Leaves = Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason;
            const int32_t Limited = Clamped(ReadingBefore, Spin->MinValue(), Spin->MaxValue());
            Expected = Leaves && Limited != ReadingBefore ? QString::number(Limited) : Before;
            QFocusEvent Out(QEvent::FocusOut, Reason);
            QCoreApplication::sendEvent(Box, &Out);
            QFocusEvent In(QEvent::FocusIn, Reason);
            QCoreApplication::sendEvent(Box, &In);
            break;
        }
        case 9: {
            const std::string Text = Input.Text();
            Operation = "write the text \"" + QString::fromStdString(Text) + "\"";
            Expected = QString::fromStdString(Text);
            Spin->SetText(Text);
            break;
        }
        }

        if (Refused)
            Expected = Before;
        const QString After = Editor->text();
        const QString Where = "after " + Operation + ": ";
        if (Expected && After != *Expected)
            Fail(Where + QString("the text should be \"%1\"; %2").arg(*Expected, Describe()));
        if (Spin->Value() != ReadingNow())
            Fail(Where + QString("Value gives %1, the text reads %2; %3")
                             .arg(Spin->Value())
                             .arg(ReadingNow())
                             .arg(Describe()));
        if (Spin->Text() != After.toStdString())
            Fail(Where + "Text differs from what the box shows; " + Describe());
        if (After != Before && Changes == 0)
            Fail(Where + "the text changed without a change event; " + Describe());
        if (After != Before)
            CheckTension(qPrintable(Operation));
        if (BeepCount() - BeepsBefore != (Refused ? 1u : 0u))
            Fail(Where + QString("%1 beeps; ").arg(BeepCount() - BeepsBefore) + Describe());
    }
};

} // namespace

CLOSED_CURVE_QT_FUZZ_MAIN(TSpinFuzzer, "fuzz_spin_text")
