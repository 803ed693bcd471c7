// What the layer tells assistive technologies, as it reaches the platform's accessibility: the order of a
// spin box's changes, a burst of moves told once, and nothing built while nobody listens. Offscreen,
// with Qt's accessibility switched on and off by hand, as a screen reader starting and ending would.

#include "Support.h"
#include "app/MainForm.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <memory>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

using namespace Support;

namespace {

// An event as the platform would have had it.
struct THeard
{
    QAccessible::Event Type = QAccessible::InvalidEvent;
    QObject* Object = nullptr;
    int Position = 0;
    QString Removed;
    QString Inserted;
    QVariant Value;
};

std::vector<THeard> Heard;

// Below the layer's own handler, in the platform's place: what the layer lets through comes here.
void Hear(QAccessibleEvent* Event)
{
    THeard Entry;
    Entry.Type = Event->type();
    Entry.Object = Event->object();
    if (Event->type() == QAccessible::TextUpdated) {
        auto* Text = static_cast<QAccessibleTextUpdateEvent*>(Event);
        Entry.Position = Text->changePosition();
        Entry.Removed = Text->textRemoved();
        Entry.Inserted = Text->textInserted();
    } else if (Event->type() == QAccessible::ValueChanged) {
        Entry.Value = static_cast<QAccessibleValueChangeEvent*>(Event)->value();
    }
    Heard.push_back(Entry);
}

void Listening(bool On)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(On);
}

std::vector<THeard> HeardOf(QAccessible::Event Type)
{
    std::vector<THeard> Found;
    for (const THeard& Each : Heard)
        if (Each.Type == Type)
            Found.push_back(Each);
    return Found;
}

// The curve panel, counting how often what it says of itself is built.
class TListenedPanel : public TMyPanel
{
public:
    using TMyPanel::TMyPanel;
    mutable int Built = 0;

    TUserText AccessibleDescription() const override
    {
        ++Built;
        return TMyPanel::AccessibleDescription();
    }
    std::vector<TAccessiblePart> AccessibleParts() const override
    {
        ++Built;
        return TMyPanel::AccessibleParts();
    }
};

void Send(QWidget* Widget, QEvent::Type Type, QPoint At, Qt::MouseButtons Held)
{
    QMouseEvent Event(Type, At, Widget->mapToGlobal(At),
                      Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(Widget, &Event);
}

} // namespace

class TestAnnouncements : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm> Host;
    TListenedPanel* Panel = nullptr;

    void ShowPanel()
    {
        Host = std::make_unique<TForm>(nullptr, HostDefinition());
        Panel = new TListenedPanel(Host.get());
        Panel->SetParent(Host.get());
        const QRect Place = Picture::PanelPlace;
        Panel->SetBounds(Place.x(), Place.y(), Place.width(), Place.height());
        Host->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Host->Widget()));
        QCoreApplication::processEvents();
    }

    // Point 1 taken and moved Moves times in one go, before the loop runs again, as a burst of input
    // handled in one pass.
    void DragInABurst(int Moves)
    {
        QWidget* Widget = Panel->Widget();
        Send(Widget, QEvent::MouseButtonPress, {150, 50}, Qt::LeftButton);
        for (int I = 1; I <= Moves; ++I)
            Send(Widget, QEvent::MouseMove, {150 + I, 50 + I}, Qt::LeftButton);
    }

private slots:
    void init()
    {
        ResetCurvePoints();
        Heard.clear();
    }

    void cleanup()
    {
        Host.reset();
        Listening(false);
    }

    // A change the program's handler makes in turn is told after the change that called the handler, so
    // that the changes, applied in order, rebuild the text.
    void aChangeTheHandlerMakesIsToldAfterTheOneBefore()
    {
        Listening(true);
        TForm1 Form(nullptr);
        Form.AfterConstruction();
        TSpinEdit& Spin = *Form.SpinEdit1;
        Spin.OnChange = [&Spin](TObject*) {
            if (Spin.Text() == "5")
                Spin.SetText("123");
        };
        Heard.clear();
        Spin.SetText("5");
        QCOMPARE(QString::fromStdString(Spin.Text()), QStringLiteral("123"));

        const std::vector<THeard> Texts = HeardOf(QAccessible::TextUpdated);
        QCOMPARE(Texts.size(), size_t(2));
        QString Text = QStringLiteral("50");
        for (const THeard& Change : Texts)
            Text.replace(Change.Position, Change.Removed.size(), Change.Inserted);
        QCOMPARE(Text, QStringLiteral("123"));
        const std::vector<THeard> Values = HeardOf(QAccessible::ValueChanged);
        QCOMPARE(Values.size(), size_t(2));
        QCOMPARE(Values[0].Value.toInt(), 5);
        QCOMPARE(Values[1].Value.toInt(), 123);
    }

    // However many moves a pass of the loop handles, what they painted is told once, as it stands at the
    // end: one description change and one new place for the handle. Nothing is said aloud while the
    // button is held; once it comes up, the new shape is said once.
    void aBurstOfMovesIsToldOnce()
    {
        Listening(true);
        ShowPanel();
        Heard.clear();
        DragInABurst(20);
        QCOMPARE(HeardOf(QAccessible::DescriptionChanged).size(), size_t(0));
        QCoreApplication::processEvents();
        QCOMPARE(HeardOf(QAccessible::DescriptionChanged).size(), size_t(1));
        QCOMPARE(HeardOf(QAccessible::LocationChanged).size(), size_t(1));
        QCOMPARE(HeardOf(QAccessible::ObjectShow).size(), size_t(0));
        QAccessibleInterface* Picture = QAccessible::queryAccessibleInterface(Panel->Widget());
        QVERIFY(Picture);
        QVERIFY(Picture->text(QAccessible::Description).contains(QStringLiteral("(170, 70)")));

        Heard.clear();
        Send(Panel->Widget(), QEvent::MouseButtonRelease, {170, 70}, Qt::NoButton);
        QCoreApplication::processEvents();
        QCOMPARE(HeardOf(QAccessible::DescriptionChanged).size(), size_t(0));
        const std::vector<THeard> Said = HeardOf(QAccessible::ObjectShow);
        QCOMPARE(Said.size(), size_t(1));
        QAccessibleInterface* Notice = Picture->child(Picture->childCount() - 1);
        QVERIFY(Notice);
        QCOMPARE(Notice->role(), QAccessible::Notification);
        QCOMPARE(Notice->text(QAccessible::Name), Picture->text(QAccessible::Description));
    }

    // While no assistive technology listens, neither the picture's words nor its parts are built, for a
    // drag or a tension; once one listens they are.
    void nothingIsBuiltWhileNobodyListens_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nobody listens") << false;
        QTest::newRow("a screen reader listens") << true;
    }

    void nothingIsBuiltWhileNobodyListens()
    {
        QFETCH(bool, listening);
        Listening(listening);
        ShowPanel();
        // Qt asks for the picture's interface as the window shows, whoever listens.
        QCOMPARE(Panel->Built > 0, listening);
        Panel->Built = 0;
        DragInABurst(5);
        QCoreApplication::processEvents();
        Send(Panel->Widget(), QEvent::MouseButtonRelease, {155, 55}, Qt::NoButton);
        Panel->SetCurveTension(1.2f);
        QCoreApplication::processEvents();
        QCOMPARE(Panel->Built > 0, listening);
        QCOMPARE(Heard.empty(), !listening);
    }

    // A screen reader started once the window is up hears a drag as one that started with it listening:
    // the new shape told once the loop has run, and said aloud once the button comes up.
    void aReaderStartedLaterHearsTheNextDrag()
    {
        ShowPanel();
        Listening(true);
        Heard.clear();
        DragInABurst(20);
        QCoreApplication::processEvents();
        QCOMPARE(HeardOf(QAccessible::DescriptionChanged).size(), size_t(1));
        QCOMPARE(HeardOf(QAccessible::LocationChanged).size(), size_t(1));
        Send(Panel->Widget(), QEvent::MouseButtonRelease, {170, 70}, Qt::NoButton);
        QCoreApplication::processEvents();
        QAccessibleInterface* Picture = QAccessible::queryAccessibleInterface(Panel->Widget());
        QVERIFY(Picture);
        const std::vector<THeard> Said = HeardOf(QAccessible::ObjectShow);
        QCOMPARE(Said.size(), size_t(1));
        QCOMPARE(Picture->child(Picture->childCount() - 1)->text(QAccessible::Name),
                 Picture->text(QAccessible::Description));
        QVERIFY(Picture->text(QAccessible::Description).contains(QStringLiteral("(170, 70)")));
    }
};

int main(int argc, char** argv)
{
    // In before the platform starts, so that the layer's own handler hands on to it.
    QAccessible::installUpdateHandler(Hear);
    TPlatform Platform(argc, argv);
    TestAnnouncements Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_announcements.moc"
