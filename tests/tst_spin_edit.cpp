// The tension spin box as the user works it: keystrokes, pastes and steps, and what reaches the curve.

#include "CountingBeep.h"
#include "Support.h"
#include "TestMain.h"
#include "app/MainForm.h"
#include "app/Tension.h"
#include "platform/forms/SpinEdit.h"
#include "platform/forms/SpinText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QWheelEvent>

using namespace Support;

namespace {

// One thing the user does, and what the box shows, the tension the curve has, how many changes the
// box raised and how many times it beeped, afterwards.
struct TSpinStep
{
    // A verb, one space, then the argument, as Do splits it: "paste abc" pastes "abc".
    QString Action;
    // The whole text expected in the box, not just what the step added: pasting "abc" after "-2"
    // has to give "-2abc".
    QString Text;
    float Tension;
    // Counted for this step alone, one for each edit of the text, even where the tension comes out
    // the same.
    int Changes;
    // Checked for every step: a row that leaves it out demands silence.
    int Beeps = 0;
};

} // namespace

// QTest keeps its data columns as metatypes. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<TSpinStep>)

class TestSpinEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> Form;
    // Raised by the handler that init wraps around OnChange. A test sets it to 0 just before the
    // action it measures.
    int Changes = 0;

    // Asked for afresh at each use, because init builds a new form for every test row and a kept
    // pointer would dangle.
    QWidget* Box() const { return Form->SpinEdit1->Widget(); }

    // Plays one action string against the box. The events are delivered before it returns, so the
    // caller can check text and tension at once. A failing QVERIFY or QFAIL in here marks the test
    // as failed but leaves only Do; the caller runs on.
    void Do(const QString& Action)
    {
        const QString Verb = Action.section(' ', 0, 0);
        // Everything after the first space, so an argument may hold spaces itself: "limits 5 250"
        // gives "5 250", which is split again below.
        const QString Argument = Action.section(' ', 1);
        if (Verb == "clear") {
            // Select all, then one Delete: the text goes in a single edit, so the rows expect one
            // change however long it was.
            QTest::keyClick(Box(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(Box(), Qt::Key_Delete);
        } else if (Verb == "type") {
            // One key click per character, each filtered and counted by itself: "type 300" passes
            // through 3, 30 and 300 and raises three changes.
            QTest::keyClicks(Box(), Argument);
        } else if (Verb == "send") {
            // Text outside Latin-1 goes as one key event carrying it.
            QTest::sendKeyEvent(QTest::Click, Box(), Qt::Key_unknown, Argument, Qt::NoModifier);
        } else if (Verb == "commit") {
            // What an input method hands over once the user has composed it.
            QInputMethodEvent Event;
            Event.setCommitString(Argument);
            QCoreApplication::sendEvent(Box(), &Event);
        } else if (Verb == "limits") {
            // The program's own writes, straight into the settings.
            Form->SpinEdit1->SetMinValue(Argument.section(' ', 0, 0).toInt());
            // The minimum is written first and nothing here orders the two, so "limits 300 250"
            // leaves the minimum above the maximum, as one of the rows wants.
            Form->SpinEdit1->SetMaxValue(Argument.section(' ', 1, 1).toInt());
        } else if (Verb == "paste") {
            // A paste is one edit at the caret, or over the selection, and so one change, unlike
            // the same characters typed.
            QGuiApplication::clipboard()->setText(Argument);
            QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
        } else if (Verb == "key") {
            const QMap<QString, Qt::Key> Keys{{"Up", Qt::Key_Up},
                                              {"Down", Qt::Key_Down},
                                              {"Return", Qt::Key_Return},
                                              {"Enter", Qt::Key_Enter},
                                              {"A", Qt::Key_A},
                                              {"Space", Qt::Key_Space},
                                              {"Backspace", Qt::Key_Backspace},
                                              {"PageUp", Qt::Key_PageUp},
                                              {"PageDown", Qt::Key_PageDown},
                                              {"End", Qt::Key_End}};
            // A name that is not in the const map would come out as key 0 and be clicked all the
            // same, so it has to fail here.
            QVERIFY(Keys.contains(Argument));
            QTest::keyClick(Box(), Keys[Argument]);
        } else if (Verb == "wheel") {
            // One notch of the wheel, over the box.
            const QPoint Over(Box()->width() / 2, Box()->height() / 2);
            // Qt counts the wheel in eighths of a degree: 120 is 15 degrees, one notch, and
            // positive means turned away from the user.
            QWheelEvent Event(Over, Box()->mapToGlobal(Over), QPoint(),
                              QPoint(0, Argument == "up" ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(Box(), &Event);
        } else if (Verb == "bare") {
            // The key alone, with no text: some keyboards and input methods send Enter so.
            const QMap<QString, Qt::Key> Keys{{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
            QVERIFY(Keys.contains(Argument));
            // keyClick would fill in the carriage return that belongs to the key. The null string
            // keeps the event's text empty, so the box has to know Enter by its key code.
            QTest::sendKeyEvent(QTest::Click, Box(), Keys[Argument], QString(), Qt::NoModifier);
        } else {
            // A misspelt verb must not pass for a step that does nothing, which some rows expect.
            QFAIL(qPrintable("unknown action " + Action));
        }
    }

private slots:
    // Runs before every test function and every data row, so each one starts with a fresh form,
    // active, with the focus in the box and 50 in it.
    void init()
    {
        // The curve's points are shared by the whole program and outlive the form, so they are put
        // back before a new one is built.
        ResetCurvePoints();
        Form = std::make_unique<TForm1>(nullptr);
        // make_unique runs the constructor only; this second stage is called by hand, before the
        // form is shown.
        Form->AfterConstruction();
        Form->Show();
        Form->Widget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form->Widget()));
        // The tests type without setting the focus first: they rely on the form giving it to the
        // box when the window becomes active.
        QVERIFY(Form->SpinEdit1->Focused());
        Changes = 0;
        // The form's own handler is copied before it is replaced, and the lambda holds that copy.
        // Looked up through OnChange at the time of the call, it would be the lambda itself,
        // calling itself without end. It still has to run, or the form would no longer hear of a
        // change.
        auto Link = Form->SpinEdit1->OnChange;
        Form->SpinEdit1->OnChange = [this, Link](TObject* Sender) {
            ++Changes;
            Link(Sender);
        };
    }

    // Left to the assignment in init, the old form would still be standing while the new one is
    // built.
    void cleanup() { Form.reset(); }

    void startsAtFifty()
    {
        QCOMPARE(QString::fromStdString(Form->SpinEdit1->Text()), QStringLiteral("50"));
        QCOMPARE(Form->SpinEdit1->Value(), 50);
        QCOMPARE(Form->SpinEdit1->MinValue(), 0);
        QCOMPARE(Form->SpinEdit1->MaxValue(), 250);
        // The box counts in hundredths: 50 in it is a tension of 0.5.
        QCOMPARE(Form->MyPanel->CurveTension(), 0.5f);
    }

    // Each row starts from the new form, and its steps build on one another. Typed text is kept as
    // it stands, even outside 0 to 250, and reaches the curve unclamped; only stepping brings it
    // into the range. Text that is no number reads as MinValue, 0 unless the row changes the
    // limits.
    void userSequences_data()
    {
        QTest::addColumn<QList<TSpinStep>>("steps");
        // Divided in long double and rounded to float once. Floats of this size lie 2 apart, so
        // 21474836.47 becomes 21474836.
        const float Big = float(2147483647 / 100.0L);
        QTest::newRow("clear, then 1, 2, 0") << QList<TSpinStep>{{"clear", "", 0.0f, 1},
                                                                 {"type 1", "1", 0.01f, 1},
                                                                 {"type 2", "12", 0.12f, 1},
                                                                 {"type 0", "120", 1.2f, 1}};
        // Up from 300 would be 301, which is clamped to 250: the value goes down although the step
        // was up.
        QTest::newRow("300 stays, Up steps into the range") << QList<TSpinStep>{
            {"clear", "", 0.0f, 1}, {"type 300", "300", 3.0f, 3}, {"key Up", "250", 2.5f, 1}};
        // The lone minus is an edit and raises a change, though it reads as 0 just as the empty
        // box did. Down from -5 would be -6, clamped to 0.
        QTest::newRow("-5 stays, Down steps into the range") << QList<TSpinStep>{{"clear", "", 0.0f, 1},
                                                                                 {"type -", "-", 0.0f, 1},
                                                                                 {"type 5", "-5", -0.05f, 1},
                                                                                 {"key Down", "0", 0.0f, 1}};
        QTest::newRow("999 then Up") << QList<TSpinStep>{
            {"clear", "", 0.0f, 1}, {"type 999", "999", 9.99f, 3}, {"key Up", "250", 2.5f, 1}};
        // 251 is clamped back to 250, the text already there, so no change is raised.
        QTest::newRow("up from the top does nothing") << QList<TSpinStep>{
            {"clear", "", 0.0f, 1}, {"type 250", "250", 2.5f, 3}, {"key Up", "250", 2.5f, 0}};
        QTest::newRow("down from the bottom does nothing")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1}, {"type 0", "0", 0.0f, 1}, {"key Down", "0", 0.0f, 0}};
        QTest::newRow("steps by one") << QList<TSpinStep>{
            {"key Up", "51", 0.51f, 1}, {"key Down", "50", 0.5f, 1}, {"key Down", "49", 0.49f, 1}};
        QTest::newRow("Page Up and Page Down step by ten") << QList<TSpinStep>{
            {"key PageUp", "60", 0.6f, 1}, {"key PageDown", "50", 0.5f, 1}, {"key PageDown", "40", 0.4f, 1}};
        QTest::newRow("Page Up near the top stops at 250") << QList<TSpinStep>{
            {"clear", "", 0.0f, 1}, {"type 245", "245", 2.45f, 3}, {"key PageUp", "250", 2.5f, 1}};
        QTest::newRow("the wheel steps by one")
            << QList<TSpinStep>{{"wheel up", "51", 0.51f, 1}, {"wheel down", "50", 0.5f, 1}};
        // An empty box steps from 0. Down gives -1, clamped to 0: the text goes from empty to "0",
        // so a change is raised while the tension stays the same.
        QTest::newRow("steps from an empty box") << QList<TSpinStep>{{"clear", "", 0.0f, 1},
                                                                     {"key Up", "1", 0.01f, 1},
                                                                     {"clear", "", 0.0f, 1},
                                                                     {"key Down", "0", 0.0f, 1}};
        // The filter on typed characters does not apply to a paste: a typed x is dropped with a
        // beep, while these letters stay.
        QTest::newRow("pasted letters stay and read as 0")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1}, {"paste abc", "abc", 0.0f, 1}};
        QTest::newRow("pasted Japanese stays")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1}, {"paste 五十", "五十", 0.0f, 1}};
        QTest::newRow("the largest 32-bit number")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1}, {"paste 2147483647", "2147483647", Big, 1}};
        QTest::newRow("one past 2^24: the hundredths of the exact value")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1}, {"paste 16777217", "16777217", 167772.17f, 1}};
        // Neither wrapped round to a negative number nor cut to the largest one: beyond 32 bits
        // the text counts as no number.
        QTest::newRow("one past 32 bits reads as 0")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1}, {"paste 2147483648", "2147483648", 0.0f, 1}};
        QTest::newRow("the smallest 32-bit number") << QList<TSpinStep>{
            {"clear", "", 0.0f, 1}, {"paste -2147483648", "-2147483648", float(-2147483648.0L / 100), 1}};
        // Characters are let through one by one, whatever they add up to. The last 5 raises a
        // change although the tension was 0 before it and is 0 after it.
        QTest::newRow("a decimal separator can be typed; 1.5 reads as 0")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1},
                                {"type 1", "1", 0.01f, 1},
                                {"type .", "1.", 0.0f, 1},
                                {"type 5", "1.5", 0.0f, 1}};
        QTest::newRow("a plus sign can be typed")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1}, {"type +", "+", 0.0f, 1}, {"type 7", "+7", 0.07f, 1}};
        QTest::newRow("Enter, Return, letters and spaces are dropped with a beep") << QList<TSpinStep>{
            {"clear", "", 0.0f, 1},          {"type 7", "7", 0.07f, 1},   {"key Return", "7", 0.07f, 0, 1},
            {"key Enter", "7", 0.07f, 0, 1}, {"key A", "7", 0.07f, 0, 1}, {"key Space", "7", 0.07f, 0, 1},
            {"type x", "7", 0.07f, 0, 1}};
        QTest::newRow("Enter is dropped as a key and as a character")
            << QList<TSpinStep>{{"bare Return", "50", 0.5f, 0, 1},
                                {"bare Enter", "50", 0.5f, 0, 1},
                                {"send \r", "50", 0.5f, 0, 1},
                                {"send \n", "50", 0.5f, 0, 1}};
        // Unicode counts this character as a digit, so a filter built on QChar::isDigit would let
        // it in. The plain 5 typed next shows that the box still takes input.
        QTest::newRow("full-width digits are dropped") << QList<TSpinStep>{
            {"clear", "", 0.0f, 1}, {"send ５", "", 0.0f, 0, 1}, {"type 5", "5", 0.05f, 1}};
        // A commit is taken or dropped as a whole: "1x" leaves no 1 behind and beeps once, not
        // once per character.
        QTest::newRow("text an input method commits is filtered as typed text is")
            << QList<TSpinStep>{{"clear", "", 0.0f, 1},
                                {"commit ５０", "", 0.0f, 0, 1},
                                {"commit 1x", "", 0.0f, 0, 1},
                                {"commit 12", "12", 0.12f, 1}};
        // The text starts out selected. End drops the selection, so that the first Backspace takes
        // only the 0 and not the whole "50".
        QTest::newRow("control keys still edit") << QList<TSpinStep>{
            {"key End", "50", 0.5f, 0}, {"key Backspace", "5", 0.05f, 1}, {"key Backspace", "", 0.0f, 1}};
        // The first digit goes over the selected "50" in one edit, hence "1" with one change.
        QTest::newRow("typing right after start replaces the value") << QList<TSpinStep>{
            {"type 1", "1", 0.01f, 1}, {"type 2", "12", 0.12f, 1}, {"type 0", "120", 1.2f, 1}};

        // Text that is no number reads as MinValue, whatever MinValue is.
        QTest::newRow("MinValue 5: no number reads 5") << QList<TSpinStep>{
            {"limits 5 250", "50", 0.5f, 0}, {"clear", "", 0.05f, 1},          {"type -", "-", 0.05f, 1},
            {"type 2", "-2", -0.02f, 1},     {"paste abc", "-2abc", 0.05f, 1}, {"key Up", "6", 0.06f, 1}};
        // Down from "1.5" starts at -7, goes to -8 and is clamped back to -7. The text changes, so
        // a change is raised, but the tension does not.
        QTest::newRow("MinValue -7: 1.5 reads -7") << QList<TSpinStep>{
            {"limits -7 250", "50", 0.5f, 0}, {"clear", "", -0.07f, 1},     {"type 1", "1", 0.01f, 1},
            {"type .", "1.", -0.07f, 1},      {"type 5", "1.5", -0.07f, 1}, {"key Down", "-7", -0.07f, 1}};
        QTest::newRow("MinValue at the 32-bit bottom")
            << QList<TSpinStep>{{"limits -2147483648 250", "50", 0.5f, 0},
                                {"clear", "", float(-2147483648.0L / 100), 1},
                                {"paste 2147483648", "2147483648", float(-2147483648.0L / 100), 1}};
        // The minimum is taken as it is: 300 reaches the curve although MaxValue is 250.
        QTest::newRow("MinValue above MaxValue: no number reads MinValue") << QList<TSpinStep>{
            {"limits 300 250", "50", 0.5f, 0}, {"clear", "", 3.0f, 1}, {"paste x", "x", 3.0f, 1}};
    }

    // Plays a row's steps on one form and checks text, tension, changes and beeps after each. The
    // first mismatch ends the row, since later steps would start from a wrong state.
    void userSequences()
    {
        QFETCH(QList<TSpinStep>, steps);
        for (const TSpinStep& Step : steps) {
            Changes = 0;
            // The beep counter is never reset here, so a step's beeps are the difference between
            // two readings.
            const uint64_t BeepsBefore = BeepCount();
            Do(Step.Action);
            const QString Where = "after \"" + Step.Action + "\"";
            QVERIFY2(QString::fromStdString(Form->SpinEdit1->Text()) == Step.Text,
                     qPrintable(Where + ": text " + QString::fromStdString(Form->SpinEdit1->Text())));
            // QCOMPARE allows floats a small relative error, which would hide a tension rounded
            // the wrong way; hence SameBits.
            QVERIFY2(SameBits(Form->MyPanel->CurveTension(), Step.Tension),
                     qPrintable(Where + ": tension " + QString::number(Form->MyPanel->CurveTension())));
            QVERIFY2(Changes == Step.Changes, qPrintable(Where + ": changes " + QString::number(Changes)));
            const uint64_t Beeps = BeepCount() - BeepsBefore;
            QVERIFY2(Beeps == uint64_t(Step.Beeps), qPrintable(Where + ": beeps " + QString::number(Beeps)));
        }
    }

    // A step that changes nothing asks the curve for no paint.
    void noOpStepPaintsNothing()
    {
        Do("clear");
        Do("type 250");
        // Lets the paint that the typing asked for happen now, before the filter is there to count
        // it.
        QCoreApplication::processEvents();
        int Paints = 0;
        struct TPaintCounter : QObject
        {
            // Points at the test's local counter, which is declared before the filter and so
            // outlives it.
            int* Count;
            explicit TPaintCounter(int* C) : Count(C) {}
            bool eventFilter(QObject*, QEvent* Event) override
            {
                if (Event->type() == QEvent::Paint)
                    ++*Count;
                // The event goes on to the panel, which paints as usual.
                return false;
            }
        } Filter(&Paints);
        Form->MyPanel->Widget()->installEventFilter(&Filter);
        Do("key Up");
        QCoreApplication::processEvents();
        QCOMPARE(Paints, 0);
        // The counterpart: a step to 249 does paint, and once, which proves that the filter sees
        // paints at all and that the 0 above means something.
        Do("key Down");
        QCoreApplication::processEvents();
        QCOMPARE(Paints, 1);
    }

    // Out-of-range text stays while the box keeps the focus, and the window losing activation keeps it.
    void outOfRangeTextStaysWhenTheWindowIsDeactivated()
    {
        Do("clear");
        Do("type 300");
        QWidget Other;
        Other.show();
        Other.activateWindow();
        // Without waiting for the activation to move, the checks below could pass before the box
        // had lost anything.
        QVERIFY(QTest::qWaitForWindowActive(&Other));
        QCOMPARE(QString::fromStdString(Form->SpinEdit1->Text()), QStringLiteral("300"));
        QCOMPARE(Form->MyPanel->CurveTension(), 3.0f);
        Form->Widget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form->Widget()));
        QVERIFY(Form->SpinEdit1->Focused());
    }

    // The edit's own context menu takes the focus while it is open, as a popup: the box has not been
    // left, so out-of-range text stays, and so does its tension.
    void outOfRangeTextStaysUnderAPopup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("tension");
        QTest::newRow("above the range") << "300" << 3.0f;
        QTest::newRow("below the range") << "-5" << -0.05f;
    }

    void outOfRangeTextStaysUnderAPopup()
    {
        QFETCH(QString, typed);
        QFETCH(float, tension);
        Do("clear");
        QTest::keyClicks(Box(), typed);
        // The line edit inside the box is what shows the context menu, so the event is sent to it
        // and not to the box.
        auto* Editor = Box()->findChild<QLineEdit*>();
        QVERIFY(Editor);
        bool MenuOpened = false;
        // The menu runs its own loop: it is looked at and closed from inside that loop.
        QTimer::singleShot(0, [&] {
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Only noted here and checked after sendEvent has returned: a QVERIFY in the lambda
            // would leave the lambda, not the test.
            MenuOpened = Menu != nullptr;
            if (Menu)
                Menu->close();
        });
        QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5), Editor->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Editor, &Event);
        QVERIFY(MenuOpened);
        // Checked while the window may still be inactive, and once more after it has the focus
        // back, since either change of focus could touch the text.
        QCOMPARE(QString::fromStdString(Form->SpinEdit1->Text()), typed);
        // Here no window manager gives the window back its activation when the menu goes.
        Form->Widget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form->Widget()));
        QVERIFY(Form->SpinEdit1->Focused());
        QCOMPARE(QString::fromStdString(Form->SpinEdit1->Text()), typed);
        QVERIFY(SameBits(Form->MyPanel->CurveTension(), tension));
    }

    // A step button is shown usable exactly when pressing it would change the text: greyed at the limit
    // it would go past, and usable at both limits when the text lies outside the range.
    void stepButtonsShowWhetherTheyStep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("at the top") << "250" << false << true;
        QTest::newRow("at the bottom") << "0" << true << false;
        // Up from 300 gives 301 and Down gives 299; both are clamped to 250, which differs from
        // the text, so both buttons do something.
        QTest::newRow("above the range") << "300" << true << true;
        QTest::newRow("below the range") << "-5" << true << true;
        // The text reads as 0: Up writes "1" and Down, clamped, writes "0". Either one replaces
        // "1.5".
        QTest::newRow("no number: either step gives a number") << "1.5" << true << true;
    }

    void stepButtonsShowWhetherTheyStep()
    {
        QFETCH(QString, text);
        QFETCH(bool, up);
        QFETCH(bool, down);
        // Both buttons usable, as they are inside the range, to compare with.
        Do("clear");
        Do("type 120");
        const QImage Usable = Box()->grab().toImage();
        Do("clear");
        QTest::keyClicks(Box(), text);
        const QImage Shown = Box()->grab().toImage();
        QStyleOptionSpinBox Option;
        // The style works out where the buttons lie from this option, so it has to describe the
        // box as it is drawn: its size and state, both buttons and the frame.
        Option.initFrom(Box());
        Option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        Option.frame = true;
        // The grabbed image is in device pixels, the style's rectangles in logical ones. At a
        // ratio of 2, a button at (60, 2) of 16 x 10 is cut out at (120, 4) with 32 x 20.
        const qreal Scale = Usable.devicePixelRatio();
        auto Button = [&](const QImage& Image, QStyle::SubControl Which) {
            const QRect Area = Box()->style()->subControlRect(QStyle::CC_SpinBox, &Option, Which, Box());
            return Image.copy(QRect(Area.topLeft() * Scale, Area.size() * Scale));
        };
        // Two null images compare equal, so a button that was not found would otherwise pass as
        // usable.
        QVERIFY(!Button(Usable, QStyle::SC_SpinBoxUp).isNull());
        // Only the button's own area is compared, so the different text in the two pictures does
        // not matter: equal means usable, different means greyed.
        QCOMPARE(Button(Shown, QStyle::SC_SpinBoxUp) == Button(Usable, QStyle::SC_SpinBoxUp), up);
        QCOMPARE(Button(Shown, QStyle::SC_SpinBoxDown) == Button(Usable, QStyle::SC_SpinBoxDown), down);
    }

    // Wherever the focus comes into the box from, typing then replaces the whole text; only a click puts
    // the caret where it clicked. The window coming back finds the box as it was left.
    void theFocusComingInSelectsTheText_data()
    {
        QTest::addColumn<QString>("how");
        // The text after a 0 is typed, which tells where caret and selection were. With "12" in
        // the box, "0" means all of it was selected, "012" a caret at the left end and "120" a
        // caret still at the right end.
        QTest::addColumn<QString>("typed");
        QTest::newRow("the window's first activation") << "start"
                                                       << "0";
        QTest::newRow("the program's SetFocus from another control") << "set focus"
                                                                     << "0";
        QTest::newRow("Tab from another control") << "tab"
                                                  << "0";
        QTest::newRow("a click, at the left end") << "click"
                                                  << "012";
        QTest::newRow("the window activated again") << "reactivate"
                                                    << "120";
    }

    void theFocusComingInSelectsTheText()
    {
        QFETCH(QString, how);
        auto* Second = new TSpinEdit(Form.get());
        Second->SetParent(Form.get());
        Second->SetBounds(120, 6, 85, 22);
        Second->SetTabOrder(1);
        auto* Editor = Box()->findChild<QLineEdit*>();
        QVERIFY(Editor);
        // The first activation is tested on the untouched form, where the 0 has to replace the
        // initial 50.
        if (how != "start") {
            Do("clear");
            Do("type 12");
        }
        // These three ways need the focus to be elsewhere first; the other two begin with it in
        // the box.
        if (how == "set focus" || how == "tab" || how == "click") {
            Second->SetFocus();
            QVERIFY(Second->Focused());
        }
        // A click shows no selection on its way either, which a screen reader would announce.
        QSignalSpy Selections(Editor, &QLineEdit::selectionChanged);
        if (how == "set focus") {
            Form->SpinEdit1->SetFocus();
        } else if (how == "tab") {
            QTest::keyClick(Second->Widget(), Qt::Key_Tab);
        } else if (how == "click") {
            // One pixel from the left edge lies before the first character, so the caret lands in
            // front of "12".
            QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, QPoint(1, Editor->height() / 2));
        } else if (how == "reactivate") {
            QWidget Other;
            Other.show();
            Other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&Other));
            Form->Widget()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form->Widget()));
        }
        QVERIFY(Form->SpinEdit1->Focused());
        if (how == "click" || how == "reactivate")
            QCOMPARE(Selections.count(), 0);
        Do("type 0");
        // QTEST compares with the current row's "typed" column.
        QTEST(QString::fromStdString(Form->SpinEdit1->Text()), "typed");
    }

    // Were there another control to take the focus, leaving the box clamps its text, raising one change.
    void leavingTheBoxClampsOutOfRangeText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes");
        QTest::newRow("above") << "300"
                               << "250" << 1;
        QTest::newRow("below") << "-5"
                               << "0" << 1;
        QTest::newRow("inside") << "120"
                                << "120" << 0;
        // Unlike a step, leaving the box does not turn text that is no number into one.
        QTest::newRow("no number") << "1.5"
                                   << "1.5" << 0;
    }

    void leavingTheBoxClampsOutOfRangeText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, changes);
        auto* Second = new TSpinEdit(Form.get());
        Second->SetParent(Form.get());
        Second->SetBounds(120, 6, 85, 22);
        Do("clear");
        QTest::keyClicks(Box(), typed);
        // Forgets the changes raised by the typing, so that only those from leaving the box are
        // counted.
        Changes = 0;
        Second->SetFocus();
        QVERIFY(Second->Focused());
        QCOMPARE(QString::fromStdString(Form->SpinEdit1->Text()), after);
        QCOMPARE(Changes, changes);
    }

    void writingTheValueClampsAndTheLimitsTouchNothing()
    {
        TSpinEdit& Spin = *Form->SpinEdit1;
        Spin.SetValue(400);
        QCOMPARE(QString::fromStdString(Spin.Text()), QStringLiteral("250"));
        Spin.SetValue(-3);
        QCOMPARE(QString::fromStdString(Spin.Text()), QStringLiteral("0"));
        Changes = 0;
        // With 0 in the box, a minimum of 5 puts the text outside the range, yet it stays: the
        // limits act on the next written or stepped value, not on the text already there.
        Spin.SetMaxValue(10);
        Spin.SetMinValue(5);
        QCOMPARE(QString::fromStdString(Spin.Text()), QStringLiteral("0"));
        QCOMPARE(Changes, 0);
        Spin.SetMinValue(7);
        Spin.SetMaxValue(7);
        Spin.SetValue(-3); // equal limits: no clamp
        QCOMPARE(QString::fromStdString(Spin.Text()), QStringLiteral("-3"));
    }

    void textRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        // Compared only where the text is a number; in the other rows the 0 just fills the column.
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("lone minus") << "-" << false << 0;
        QTest::newRow("lone plus") << "+" << false << 0;
        QTest::newRow("plus sign") << "+12" << true << 12;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // 2147483648 does not fit an int, so the literal is made a long long and converted after
        // the minus is applied.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("one past the largest") << "2147483648" << false << 0;
        QTest::newRow("one past the smallest") << "-2147483649" << false << 0;
        QTest::newRow("far past") << "99999999999999999999999" << false << 0;
        QTest::newRow("decimal") << "1.5" << false << 0;
        QTest::newRow("two signs") << "--5" << false << 0;
        QTest::newRow("space before") << " 5" << false << 0;
        QTest::newRow("space after") << "5 " << false << 0;
        QTest::newRow("hexadecimal") << "0x1F" << false << 0;
        // toStdString gives UTF-8, so each of these digits reaches the parser as three bytes, none
        // of them an ASCII digit.
        QTest::newRow("full-width digits") << "５０" << false << 0;
    }

    void textRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(int, value);
        const std::optional<int32_t> Parsed = ParseSpinValue(text.toStdString());
        QCOMPARE(Parsed.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*Parsed, value);
    }

    // What a written or stepped value becomes, whatever the limits, the wrong way round included.
    void clamping_data()
    {
        // 64 bits wide, so that one step up from 2147483647 can be handed over as 2147483648
        // without overflowing.
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 120LL << 0 << 250 << 120;
        QTest::newRow("below") << -5LL << 0 << 250 << 0;
        QTest::newRow("above") << 999LL << 0 << 250 << 250;
        QTest::newRow("equal limits: not clamped") << 999LL << 7 << 7 << 999;
        // Equal limits switch off the range, not the bounds of the type: 2^40 still has to come
        // back as the largest int.
        QTest::newRow("equal limits, beyond 32 bits") << (1LL << 40) << 7 << 7 << 2147483647;
        QTest::newRow("inverted, below the lower") << 5LL << 10 << 0 << 10;
        // With the limits the wrong way round, the minimum decides first: 7 is below 10 and
        // becomes 10, although it is also above the maximum of 0. Only a value past the minimum,
        // such as 20, falls to the maximum.
        QTest::newRow("inverted, between") << 7LL << 10 << 0 << 10;
        QTest::newRow("inverted, above both") << 20LL << 10 << 0 << 0;
        QTest::newRow("inverted, below both") << -20LL << 10 << 0 << 10;
        QTest::newRow("widest range") << (1LL << 40) << int(-2147483648LL) << 2147483647 << 2147483647;
    }

    void clamping()
    {
        QFETCH(qlonglong, value);
        QFETCH(int, minValue);
        QFETCH(int, maxValue);
        QFETCH(int, expected);
        QCOMPARE(ClampedSpinValue(value, minValue, maxValue), expected);
    }

    // Above 2^24 not every integer is a float: dividing the value as a float first would give another
    // tension for about a quarter of all values.
    void tensionFromSpinValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<float>("tension");
        QTest::newRow("29: the nearest float to 0.29") << 29 << 0.29f;
        QTest::newRow("the top, 250") << 250 << 2.5f;
        QTest::newRow("0") << 0 << 0.0f;
        QTest::newRow("-5") << -5 << -0.05f;
        // Floats here lie 1/64 apart. The exact quotient 167772.17 rounds to 167772.171875; made a
        // float first, the value would be 16777216 and its quotient would round to 167772.15625.
        QTest::newRow("16777217, one past 2^24") << 16777217 << 167772.17f;
        QTest::newRow("the largest 32-bit number") << 2147483647 << 21474836.47f;
    }

    void tensionFromSpinValue()
    {
        QFETCH(int, value);
        QFETCH(float, tension);
        QVERIFY2(SameBits(TensionFromSpinValue(value), tension),
                 qPrintable(QString::number(double(TensionFromSpinValue(value)), 'f', 8)));
    }

    void tensionConversions()
    {
        QCOMPARE(SpinValueFromTension(0.5f), 50);
        // 0.29f is a little under 0.29, and 100 times it is about 28.9999992. A product rounded to
        // float would already be 29, so 28 also demands a wider type. A value can therefore lose
        // one on the way there and back: 29 gives 0.29f, which gives 28.
        QCOMPARE(SpinValueFromTension(0.29f), 28); // truncated, not rounded
        QCOMPARE(SpinValueFromTension(-0.29f), -28);
        // Converting a float this large straight to int is undefined in C++, so it has to be
        // capped first.
        QCOMPARE(SpinValueFromTension(1e30f), 2147483647);
        QVERIFY(SameBits(TensionFromSpinValue(29), 0.29f));
        QVERIFY(SameBits(TensionFromSpinValue(250), 2.5f));
        QVERIFY(SameBits(TensionFromSpinValue(0), 0.0f));
    }
};

// The test class with its Q_OBJECT stands in a .cpp, so moc's output is included at the very end,
// where the class is already complete.
CLOSED_CURVE_TEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
