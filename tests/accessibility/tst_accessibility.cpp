// The real program as a screen reader or a magnifier reads it: through AT-SPI, on the accessibility bus
// of a session of the suite's own, with the program driven both through that bus and as a user would.

// GLib's headers first: Qt's keywords would clash with names in them.
#include "e2e/Desktop.h"

#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <atspi/atspi.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

using namespace Desktop;

namespace {

// What the bus hands out is owned by the caller: these give it back.
struct TUnref
{
    void operator()(void* Object) const { g_object_unref(Object); }
};
using TAccessible = std::unique_ptr<AtspiAccessible, TUnref>;

QString Adopted(gchar* Text)
{
    const QString Result = QString::fromUtf8(Text);
    g_free(Text);
    return Result;
}

void Pump()
{
    while (g_main_context_iteration(nullptr, false)) {
    }
}

QString Role(AtspiAccessible* Object)
{
    return Adopted(atspi_accessible_get_role_name(Object, nullptr));
}

QString Name(AtspiAccessible* Object)
{
    return Adopted(atspi_accessible_get_name(Object, nullptr));
}

// Read afresh, not from what the bus's client library remembers.
QString FreshName(AtspiAccessible* Object)
{
    atspi_accessible_clear_cache(Object);
    return Name(Object);
}

QString Description(AtspiAccessible* Object)
{
    atspi_accessible_clear_cache(Object);
    return Adopted(atspi_accessible_get_description(Object, nullptr));
}

QString Text(AtspiAccessible* Object)
{
    AtspiText* Text = atspi_accessible_get_text_iface(Object);
    if (!Text)
        return QStringLiteral("(no text)");
    const QString Result = Adopted(atspi_text_get_text(Text, 0, -1, nullptr));
    g_object_unref(Text);
    return Result;
}

int ChildCount(AtspiAccessible* Object)
{
    atspi_accessible_clear_cache(Object);
    return atspi_accessible_get_child_count(Object, nullptr);
}

TAccessible Child(AtspiAccessible* Object, int Index)
{
    return TAccessible(atspi_accessible_get_child_at_index(Object, Index, nullptr));
}

bool Focusable(AtspiAccessible* Object)
{
    AtspiStateSet* States = atspi_accessible_get_state_set(Object);
    const bool Result = atspi_state_set_contains(States, ATSPI_STATE_FOCUSABLE);
    g_object_unref(States);
    return Result;
}

QRect Extents(AtspiAccessible* Object)
{
    AtspiComponent* Component = atspi_accessible_get_component_iface(Object);
    if (!Component)
        return {};
    AtspiRect* R = atspi_component_get_extents(Component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    const QRect Result = R ? QRect(R->x, R->y, R->width, R->height) : QRect();
    g_free(R);
    g_object_unref(Component);
    return Result;
}

struct TValue
{
    double Current = -1;
    double Minimum = -1;
    double Maximum = -1;
    double Step = -1;
};

std::optional<TValue> Value(AtspiAccessible* Object)
{
    AtspiValue* Value = atspi_accessible_get_value_iface(Object);
    if (!Value)
        return std::nullopt;
    const TValue Result{
        atspi_value_get_current_value(Value, nullptr), atspi_value_get_minimum_value(Value, nullptr),
        atspi_value_get_maximum_value(Value, nullptr), atspi_value_get_minimum_increment(Value, nullptr)};
    g_object_unref(Value);
    return Result;
}

bool SetValue(AtspiAccessible* Object, double Number)
{
    AtspiValue* Value = atspi_accessible_get_value_iface(Object);
    if (!Value)
        return false;
    const bool Done = atspi_value_set_current_value(Value, Number, nullptr);
    g_object_unref(Value);
    return Done;
}

QStringList ActionNames(AtspiAccessible* Object)
{
    QStringList Names;
    AtspiAction* Action = atspi_accessible_get_action_iface(Object);
    if (!Action)
        return Names;
    for (int I = 0; I < atspi_action_get_n_actions(Action, nullptr); ++I)
        Names << Adopted(atspi_action_get_name(Action, I, nullptr));
    g_object_unref(Action);
    return Names;
}

bool DoAction(AtspiAccessible* Object, const QString& Name)
{
    const int Index = static_cast<int>(ActionNames(Object).indexOf(Name));
    AtspiAction* Action = atspi_accessible_get_action_iface(Object);
    if (!Action || Index < 0)
        return false;
    const bool Done = atspi_action_do_action(Action, Index, nullptr);
    g_object_unref(Action);
    return Done;
}

// The events an assistive technology hears, in the order the program sent them.
struct TEvent
{
    QString Type;
    AtspiAccessible* Source; // compared, never followed: the event's own reference is gone
    int Detail1 = 0;
    int Detail2 = 0;
    QString Text; // what a text change inserted or deleted
};

// A text as a screen reader holds it, rebuilt from the text changes it heard, in their order.
QString Rebuilt(QString Text, const std::vector<TEvent>& Changes)
{
    for (const TEvent& Change : Changes) {
        if (Change.Type == QLatin1String("object:text-changed:delete"))
            Text.remove(Change.Detail1, Change.Detail2);
        else if (Change.Type == QLatin1String("object:text-changed:insert"))
            Text.insert(Change.Detail1, Change.Text);
    }
    return Text;
}

QString Said(const std::vector<TEvent>& Changes)
{
    QStringList Lines;
    for (const TEvent& Change : Changes)
        Lines << Change.Type + ' ' + QString::number(Change.Detail1) + ' ' + Change.Text;
    return Lines.join(QStringLiteral("; "));
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    TProgram App;
    TAccessible Window, Spin, Panel;
    std::vector<TEvent> Events;
    AtspiEventListener* Listener = nullptr;

    static void Heard(AtspiEvent* Event, void* Data)
    {
        const QString Text = G_VALUE_HOLDS_STRING(&Event->any_data)
                                 ? QString::fromUtf8(g_value_get_string(&Event->any_data))
                                 : QString();
        static_cast<TestAccessibility*>(Data)->Events.push_back(
            {QString::fromUtf8(Event->type), Event->source, Event->detail1, Event->detail2, Text});
        g_boxed_free(ATSPI_TYPE_EVENT, Event);
    }

    // Starts the program and finds it on the accessibility bus, as a screen reader finds a new program.
    bool Start(const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
    {
        if (!App.Start(Environment))
            return false;
        const auto Pid = static_cast<guint>(App.Process.processId());
        TAccessible Desktop(atspi_get_desktop(0));
        return WaitFor([&] {
            Pump();
            for (int I = 0; I < ChildCount(Desktop.get()); ++I) {
                TAccessible Application = Child(Desktop.get(), I);
                if (!Application || atspi_accessible_get_process_id(Application.get(), nullptr) != Pid)
                    continue;
                if (ChildCount(Application.get()) < 1)
                    return false;
                Window = Child(Application.get(), 0);
                if (ChildCount(Window.get()) < 2)
                    return false;
                Spin = Child(Window.get(), 0);
                Panel = Child(Window.get(), 1);
                return true;
            }
            return false;
        });
    }

    // Waits for the bus to deliver an event of this type from Source; every event before it stays heard.
    bool HeardFrom(const char* Type, AtspiAccessible* Source, size_t From = 0)
    {
        return WaitFor([&] {
            Pump();
            for (size_t I = From; I < Events.size(); ++I)
                if (Events[I].Type.startsWith(QLatin1String(Type)) && Events[I].Source == Source)
                    return true;
            return false;
        });
    }

    // The value events the spin box sent since From, each read as the value that followed it.
    int ValueEventsSince(size_t From) const
    {
        int Count = 0;
        for (size_t I = From; I < Events.size(); ++I)
            Count += Events[I].Type == QLatin1String("object:property-change:accessible-value") &&
                     Events[I].Source == Spin.get();
        return Count;
    }

    // The events of a type (or types beginning so) from Source, from From on.
    std::vector<TEvent> From(AtspiAccessible* Source, const char* Type, size_t From,
                             size_t To = SIZE_MAX) const
    {
        std::vector<TEvent> Found;
        for (size_t I = From; I < std::min(To, Events.size()); ++I)
            if (Events[I].Source == Source && Events[I].Type.startsWith(QLatin1String(Type)))
                Found.push_back(Events[I]);
        return Found;
    }

    // Where, from From on, the panel's notice next said something: the end of what came before it.
    std::optional<size_t> NoticeSaid(size_t From)
    {
        TAccessible Notice = Child(Panel.get(), 4);
        std::optional<size_t> At;
        WaitFor([&] {
            Pump();
            for (size_t I = From; I < Events.size(); ++I)
                if (Events[I].Source == Notice.get() &&
                    Events[I].Type == QLatin1String("object:state-changed:showing") &&
                    Events[I].Detail1 == 1) {
                    At = I;
                    return true;
                }
            return false;
        });
        return At;
    }

    QPoint PanelOnScreen() const { return App.PanelOnScreen().topLeft(); }

    // The handle's square with its outline, on the screen.
    QRect HandleOnScreen(QPoint Point) const
    {
        return QRect(PanelOnScreen() + Point - QPoint(5, 5), QSize(11, 11));
    }

    // A real drag with the mouse, from a handle to a place in the panel, and the release.
    bool Drag(QPoint From, QPoint To)
    {
        if (!App.GrabHandle(From))
            return false;
        const QPoint At = PanelOnScreen() + To;
        Xdotool({"mousemove", QString::number(At.x()), QString::number(At.y())});
        Xdotool({"mouseup", "1"});
        return true;
    }

    void TypeTension(const QString& Digits)
    {
        Xdotool({"key", "ctrl+a", "BackSpace"});
        Xdotool({"type", Digits});
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(atspi_init(), 0);
        Listener = atspi_event_listener_new(Heard, this, nullptr);
        for (const char* Type :
             {"object:property-change:accessible-value", "object:property-change:accessible-description",
              "object:text-changed", "object:state-changed:showing"})
            QVERIFY(atspi_event_listener_register(Listener, Type, nullptr));
    }

    void cleanupTestCase() { g_object_unref(Listener); }

    void cleanup()
    {
        Xdotool({"mouseup", "1"});
        Window.reset();
        Spin.reset();
        Panel.reset();
        App.Stop();
        Pump();
        Events.clear();
    }

    void namesAndRoles_data()
    {
        QTest::addColumn<QString>("Language");
        QTest::addColumn<QString>("SpinName");
        QTest::addColumn<QString>("PanelName");
        QTest::addColumn<QString>("Description");
        QTest::addColumn<QString>("PointName");
        QTest::newRow("English") << "C.UTF-8"
                                 << "curve tension, in hundredths"
                                 << "closed curve"
                                 << "tension 0.50; points (150, 50), (250, 150), (150, 250), (50, 150)"
                                 << "point %1";
        QTest::newRow("Japanese") << "ja_JP.UTF-8"
                                  << "曲線の張力 (100 分の 1)"
                                  << "閉じた曲線"
                                  << "張力 0.50、点 (150, 50)、(250, 150)、(150, 250)、(50, 150)"
                                  << "点 %1";
    }

    void namesAndRoles()
    {
        QFETCH(QString, Language);
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.remove(QStringLiteral("LANGUAGE"));
        Environment.insert(QStringLiteral("LC_ALL"), Language);
        QVERIFY(Start(Environment));

        QCOMPARE(Role(Window.get()), QStringLiteral("frame"));
        QCOMPARE(Name(Window.get()), Caption);
        QCOMPARE(ChildCount(Window.get()), 2);

        QCOMPARE(Role(Spin.get()), QStringLiteral("spin button"));
        QTEST(Name(Spin.get()), "SpinName");
        QVERIFY(Focusable(Spin.get()));

        QCOMPARE(Role(Panel.get()), QStringLiteral("image"));
        QTEST(Name(Panel.get()), "PanelName");
        QTEST(Description(Panel.get()), "Description");
        QVERIFY(!Focusable(Panel.get()));

        // The four handles, then the notice that says the picture aloud once it has settled.
        QCOMPARE(ChildCount(Panel.get()), 5);
        TAccessible Notice = Child(Panel.get(), 4);
        QCOMPARE(Role(Notice.get()), QStringLiteral("notification"));
        QCOMPARE(Name(Notice.get()), QString()); // nothing said yet
        const QPoint Points[] = {{150, 50}, {250, 150}, {150, 250}, {50, 150}};
        for (int I = 0; I < 4; ++I) {
            TAccessible Handle = Child(Panel.get(), I);
            QFETCH(QString, PointName);
            QCOMPARE(Name(Handle.get()), PointName.arg(I + 1));
            QCOMPARE(Role(Handle.get()), QStringLiteral("image"));
            QVERIFY(!Focusable(Handle.get()));
            QCOMPARE(Extents(Handle.get()), HandleOnScreen(Points[I]));
        }
    }

    void theValueAtStart()
    {
        QVERIFY(Start());
        const std::optional<TValue> Read = Value(Spin.get());
        QVERIFY(Read);
        QCOMPARE(Read->Current, 50.0);
        QCOMPARE(Read->Minimum, 0.0);
        QCOMPARE(Read->Maximum, 250.0);
        QCOMPARE(Read->Step, 1.0);
        QCOMPARE(Text(Spin.get()), QStringLiteral("50"));
        const QStringList Actions = ActionNames(Spin.get());
        QVERIFY(Actions.contains(QStringLiteral("Increase")));
        QVERIFY(Actions.contains(QStringLiteral("Decrease")));
    }

    // Setting the value is typing the number: the text shows it unclamped, the curve takes it, and the
    // value, text and description changes are announced.
    void settingTheValue_data()
    {
        QTest::addColumn<double>("Number");
        QTest::addColumn<QString>("Shown");
        QTest::addColumn<QString>("Tension");
        QTest::newRow("inside the range") << 120.0 << "120"
                                          << "1.20";
        QTest::newRow("above it, as typed") << 999.0 << "999"
                                            << "9.99";
        QTest::newRow("below it, as typed") << -5.0 << "-5"
                                            << "-0.05";
        QTest::newRow("a fraction, to the nearest whole number") << 120.6 << "121"
                                                                 << "1.21";
        QTest::newRow("a negative fraction, to the nearest") << -5.6 << "-6"
                                                             << "-0.06";
    }

    void settingTheValue()
    {
        QFETCH(double, Number);
        QFETCH(QString, Shown);
        QFETCH(QString, Tension);
        const double Reads = Shown.toDouble();
        QVERIFY(Start());
        const QImage Before = App.Panel();
        QVERIFY(SetValue(Spin.get(), Number));
        QVERIFY(HeardFrom("object:property-change:accessible-value", Spin.get()));
        QVERIFY(HeardFrom("object:text-changed", Spin.get()));
        QCOMPARE(Text(Spin.get()), Shown);
        QCOMPARE(Value(Spin.get())->Current, Reads);
        QVERIFY(WaitFor([&] { return App.Panel() != Before; }));
        QVERIFY(HeardFrom("object:property-change:accessible-description", Panel.get()));
        QVERIFY(
            Description(Panel.get()).startsWith(QStringLiteral("tension ") + Tension + QStringLiteral("; ")));
    }

    // Increase and Decrease are the step buttons: clamped to the range, and at a limit nothing changes
    // and nothing is announced.
    void increaseAndDecrease_data()
    {
        QTest::addColumn<double>("From");
        QTest::addColumn<QString>("Action");
        QTest::addColumn<QString>("Shown");
        QTest::addColumn<bool>("Changes");
        QTest::newRow("up from 120") << 120.0 << "Increase"
                                     << "121" << true;
        QTest::newRow("down from 120") << 120.0 << "Decrease"
                                       << "119" << true;
        QTest::newRow("up at 250") << 250.0 << "Increase"
                                   << "250" << false;
        QTest::newRow("down at 0") << 0.0 << "Decrease"
                                   << "0" << false;
        QTest::newRow("up from 999") << 999.0 << "Increase"
                                     << "250" << true;
        QTest::newRow("down from -5") << -5.0 << "Decrease"
                                      << "0" << true;
    }

    void increaseAndDecrease()
    {
        QFETCH(double, From);
        QFETCH(QString, Action);
        QFETCH(QString, Shown);
        QFETCH(bool, Changes);
        QVERIFY(Start());
        QVERIFY(SetValue(Spin.get(), From));
        QVERIFY(HeardFrom("object:property-change:accessible-value", Spin.get()));
        QCOMPARE(Text(Spin.get()), QString::number(From));
        const size_t Mark = Events.size();
        QVERIFY(DoAction(Spin.get(), Action));
        QCOMPARE(Text(Spin.get()), Shown);
        QCOMPARE(Value(Spin.get())->Current, Shown.toDouble());
        // A change made after it is heard after whatever the action made, since the bus keeps each
        // sender's order: what came before it is all the action made.
        QVERIFY(SetValue(Spin.get(), 7));
        QVERIFY(WaitFor([&] {
            Pump();
            return ValueEventsSince(Mark) == (Changes ? 2 : 1) && Text(Spin.get()) == QStringLiteral("7");
        }));
    }

    // Typing out of range is honoured, and the value reads as the text does.
    void typedTextReadsAsItsValue()
    {
        QVERIFY(Start());
        TypeTension(QStringLiteral("999"));
        QVERIFY(WaitFor([&] { return Text(Spin.get()) == QStringLiteral("999"); }));
        QCOMPARE(Value(Spin.get())->Current, 999.0);
        QVERIFY(HeardFrom("object:property-change:accessible-value", Spin.get()));
    }

    // Each change of the box's text is told once: at most one deletion and one insertion, which rebuild
    // the new text from the old in the order they come, and one value change, all before the picture
    // the change brings is announced.
    void eachChangeIsToldOnce_data()
    {
        QTest::addColumn<QString>("Before");
        QTest::addColumn<QStringList>("Setup"); // keys pressed first
        QTest::addColumn<bool>("SetupTypes");   // whether they change the text
        QTest::addColumn<QStringList>("Change");
        QTest::addColumn<QString>("After");
        const QStringList None;
        QTest::newRow("the Up key") << "50" << None << false << QStringList{"key", "Up"} << "51";
        QTest::newRow("the Down key to fewer digits")
            << "100" << None << false << QStringList{"key", "Down"} << "99";
        QTest::newRow("Page Up") << "50" << None << false << QStringList{"key", "Prior"} << "60";
        QTest::newRow("the Increase action") << "50" << None << false << QStringList{"Increase"} << "51";
        QTest::newRow("a digit typed at the end")
            << "51" << QStringList{"key", "End"} << false << QStringList{"key", "7"} << "517";
        QTest::newRow("a digit typed in the middle")
            << "51" << QStringList{"key", "End", "Left"} << false << QStringList{"key", "7"} << "571";
        QTest::newRow("a digit typed over the whole text")
            << "50" << QStringList{"key", "ctrl+a"} << false << QStringList{"key", "3"} << "3";
        QTest::newRow("Backspace") << "120" << QStringList{"key", "End"} << false
                                   << QStringList{"key", "BackSpace"} << "12";
        QTest::newRow("an undo") << "12" << QStringList{"key", "End", "3"} << true
                                 << QStringList{"key", "ctrl+z"} << "12";
    }

    void eachChangeIsToldOnce()
    {
        QFETCH(QString, Before);
        QFETCH(QStringList, Setup);
        QFETCH(bool, SetupTypes);
        QFETCH(QStringList, Change);
        QFETCH(QString, After);
        QVERIFY(Start());
        if (Before != QStringLiteral("50")) {
            const size_t Set = Events.size();
            QVERIFY(SetValue(Spin.get(), Before.toDouble()));
            QVERIFY(NoticeSaid(Set));
        }
        if (!Setup.isEmpty()) {
            const size_t Prepared = Events.size();
            Xdotool(Setup);
            if (SetupTypes)
                QVERIFY(NoticeSaid(Prepared));
        }
        Pump();
        const QString Old = Text(Spin.get());
        const size_t Mark = Events.size();
        if (Change == QStringList{"Increase"})
            QVERIFY(DoAction(Spin.get(), Change.first()));
        else
            Xdotool(Change);
        const std::optional<size_t> End = NoticeSaid(Mark);
        QVERIFY(End);
        QCOMPARE(Text(Spin.get()), After);
        const std::vector<TEvent> Texts = From(Spin.get(), "object:text-changed", Mark, *End);
        QVERIFY2(!Texts.empty() && Texts.size() <= 2, qPrintable(Said(Texts)));
        if (Texts.size() == 2) {
            QCOMPARE(Texts[0].Type, QStringLiteral("object:text-changed:delete"));
            QCOMPARE(Texts[1].Type, QStringLiteral("object:text-changed:insert"));
        }
        QCOMPARE(Rebuilt(Old, Texts), After);
        QCOMPARE(From(Spin.get(), "object:property-change:accessible-value", Mark, *End).size(), size_t(1));
    }

    // A drag is said aloud once, as it ends, by the panel's notice: screen readers speak a notification
    // wherever the focus is, and the focus stays in the spin box. While the drag goes on the description
    // follows each move, and nothing is said.
    void aDragIsSaidOnceAsItEnds()
    {
        QVERIFY(Start());
        TAccessible Notice = Child(Panel.get(), 4);
        const size_t Mark = Events.size();
        QVERIFY(App.GrabHandle({150, 50}));
        for (int Step = 1; Step <= 5; ++Step) {
            const QPoint To(150 + 10 * Step, 50 + 10 * Step);
            const QPoint At = PanelOnScreen() + To;
            Xdotool({"mousemove", QString::number(At.x()), QString::number(At.y())});
            const QString Shape =
                QStringLiteral("tension 0.50; points (%1, %2), (250, 150), (150, 250), (50, 150)")
                    .arg(To.x())
                    .arg(To.y());
            QVERIFY(WaitFor([&] { return Description(Panel.get()) == Shape; }));
        }
        QVERIFY(WaitFor([&] {
            Pump();
            return From(Panel.get(), "object:property-change:accessible-description", Mark).size() >= 5;
        }));
        QCOMPARE(From(Notice.get(), "object:state-changed:showing", Mark).size(), size_t(0));

        Xdotool({"mouseup", "1"});
        QVERIFY(NoticeSaid(Mark));
        QTest::qWait(300);
        Pump();
        QCOMPARE(From(Notice.get(), "object:state-changed:showing", Mark).size(), size_t(1));
        QCOMPARE(FreshName(Notice.get()),
                 QStringLiteral("tension 0.50; points (200, 100), (250, 150), (150, 250), (50, 150)"));
    }

    // A tension set through the box is said once too, with the shape it gives.
    void aTensionIsSaidOnce()
    {
        QVERIFY(Start());
        TAccessible Notice = Child(Panel.get(), 4);
        const size_t Mark = Events.size();
        QVERIFY(SetValue(Spin.get(), 120));
        QVERIFY(NoticeSaid(Mark));
        QTest::qWait(300);
        Pump();
        QCOMPARE(From(Notice.get(), "object:state-changed:showing", Mark).size(), size_t(1));
        QCOMPARE(FreshName(Notice.get()),
                 QStringLiteral("tension 1.20; points (150, 50), (250, 150), (150, 250), (50, 150)"));
    }

    // Where two handles overlap, the one at that point is the one drawn on top: the later in the table.
    void theHandleAtAPointIsTheOneOnTop()
    {
        QVERIFY(Start());
        QVERIFY(Drag({150, 50}, {250, 150}));
        TAccessible First = Child(Panel.get(), 0);
        QVERIFY(WaitFor([&] { return Extents(First.get()) == HandleOnScreen({250, 150}); }));
        AtspiComponent* Component = atspi_accessible_get_component_iface(Panel.get());
        QVERIFY(Component);
        for (const QPoint Offset : {QPoint(0, 0), QPoint(-5, -5), QPoint(5, 5)}) {
            const QPoint At = PanelOnScreen() + QPoint(250, 150) + Offset;
            TAccessible Found(atspi_component_get_accessible_at_point(Component, At.x(), At.y(),
                                                                      ATSPI_COORD_TYPE_SCREEN, nullptr));
            QVERIFY(Found);
            QCOMPARE(Name(Found.get()), QStringLiteral("point 2"));
        }
        g_object_unref(Component);
    }

    // The window's first activation selects the box's text: typing replaces it, as a user expects.
    void typingRightAfterStartReplacesTheValue()
    {
        QVERIFY(Start());
        Xdotool({"type", "120"});
        QVERIFY(WaitFor([&] { return Text(Spin.get()) == QStringLiteral("120"); }));
        QVERIFY(
            WaitFor([&] { return Description(Panel.get()).startsWith(QStringLiteral("tension 1.20; ")); }));
    }

    // After a real drag and after a tension typed in, the description and the handles say where things are.
    void thePictureFollowsADragAndATension()
    {
        QVERIFY(Start());
        TAccessible First = Child(Panel.get(), 0);
        QCOMPARE(Extents(First.get()), HandleOnScreen({150, 50}));

        size_t Mark = Events.size();
        QVERIFY(Drag({150, 50}, {200, 100}));
        QVERIFY(HeardFrom("object:property-change:accessible-description", Panel.get(), Mark));
        QVERIFY(WaitFor([&] {
            return Description(Panel.get()) ==
                   QStringLiteral("tension 0.50; points (200, 100), (250, 150), (150, 250), (50, 150)");
        }));
        QCOMPARE(Extents(First.get()), HandleOnScreen({200, 100}));

        // Into the corner: the handle is cut to the panel.
        Mark = Events.size();
        QVERIFY(Drag({200, 100}, {0, 0}));
        QVERIFY(HeardFrom("object:property-change:accessible-description", Panel.get(), Mark));
        QVERIFY(WaitFor([&] { return Extents(First.get()) == QRect(PanelOnScreen(), QSize(6, 6)); }));

        Mark = Events.size();
        TypeTension(QStringLiteral("120"));
        QVERIFY(HeardFrom("object:property-change:accessible-description", Panel.get(), Mark));
        QVERIFY(WaitFor([&] {
            return Description(Panel.get()) ==
                   QStringLiteral("tension 1.20; points (0, 0), (250, 150), (150, 250), (50, 150)");
        }));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
