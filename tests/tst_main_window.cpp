// The main window as the program makes it: caption, layout, fonts, placement, resizing and focus.

#include "Support.h"
#include "TestMain.h"
#include "app/MainForm.h"
#include "platform/forms/Application.h"
#include "platform/forms/SpinEdit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

using namespace Support;

namespace {

QRect Bounds(TControl* Control)
{
    return {Control->Left(), Control->Top(), Control->Width(), Control->Height()};
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Application->SetMainFormOnTaskBar(true);
        Application->CreateForm(Form1);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Widget()));
    }

    void init()
    {
        ResetCurvePoints();
        Form1->SetClientWidth(364);
        Form1->SetClientHeight(337);
    }

    void windowAsDefined()
    {
        QCOMPARE(QString::fromStdString(Form1->Caption()),
                 QString::fromUtf8("AddClosedCurve による閉じた曲線"));
        QCOMPARE(Form1->Widget()->windowTitle(), QString::fromUtf8("AddClosedCurve による閉じた曲線"));
        QCOMPARE(Form1->ClientWidth(), 364);
        QCOMPARE(Form1->ClientHeight(), 337);
        QCOMPARE(Application->MainForm(), Form1);
        // A top-level window of its own, which carries the taskbar button.
        QCOMPARE(Form1->Widget()->windowType(), Qt::Window);

        const Qt::WindowFlags Flags = Form1->Widget()->windowFlags();
        QVERIFY(Flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(Flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(Flags & Qt::WindowMaximizeButtonHint));
    }

    // The frame is sizeable: the window takes a size the user drags it to, larger or smaller.
    void sizeable_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::newRow("larger") << QSize(500, 420);
        QTest::newRow("smaller") << QSize(120, 90);
    }

    void sizeable()
    {
        QFETCH(QSize, client);
        Form1->Widget()->resize(client);
        QCoreApplication::processEvents();
        QCOMPARE(QSize(Form1->ClientWidth(), Form1->ClientHeight()), client);
    }

    void controlsAsDefined()
    {
        QCOMPARE(Bounds(Form1->SpinEdit1), QRect(11, 6, 85, 22));
        QCOMPARE(Bounds(Form1->MyPanel), Picture::PanelPlace);
        QCOMPARE(Form1->MyPanel->Widget()->parentWidget(), Form1->Widget());
        QCOMPARE(Form1->MyPanel->Owner(), Form1);
        QCOMPARE(Form1->SpinEdit1->Owner(), Form1);
    }

    // The face the form names comes out as IPA PGothic, at the pixel heights the definition gives.
    void fonts()
    {
        const QFontInfo FormFont(Form1->Widget()->font());
        QCOMPARE(FormFont.family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(FormFont.pixelSize(), 12);
        const QFontInfo SpinFont(Form1->SpinEdit1->Widget()->font());
        QCOMPARE(SpinFont.family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(SpinFont.pixelSize(), 13);
    }

    // The digits are laid out in the spin box's own face, whatever fonts the form went through while it
    // was built: from the caret before them to the caret after them is their width in that face.
    void digitsLaidOutInTheirFace()
    {
        auto* Edit = Form1->SpinEdit1->Widget()->findChild<QLineEdit*>();
        QVERIFY(Edit);
        const auto CaretAt = [Edit](qsizetype Position) {
            Edit->setCursorPosition(int(Position));
            return Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        };
        const int Position = Edit->cursorPosition();
        const int Width = CaretAt(Edit->text().size()) - CaretAt(0);
        Edit->setCursorPosition(Position);
        QCOMPARE(Width, QFontMetrics(Edit->font()).horizontalAdvance(Edit->text()));
    }

    // The font's colour and character set reach the text: a colour of its own colours the digits, the
    // window text colour leaves the theme's; with its face missing, a Japanese face writes them.
    void fontColourAndCharacterSet_data()
    {
        QTest::addColumn<TColor>("colour");
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("red");
        QTest::newRow("window text") << clWindowText << QString::fromUtf8("ＭＳ Ｐゴシック") << false;
        QTest::newRow("red") << TColor(0x0000FF) << QString::fromUtf8("ＭＳ Ｐゴシック") << true;
        QTest::newRow("face missing") << clWindowText << QStringLiteral("No Such Face") << false;
    }

    void fontColourAndCharacterSet()
    {
        QFETCH(TColor, colour);
        QFETCH(QString, face);
        QFETCH(bool, red);
        TFont* Font = Form1->SpinEdit1->Font();
        const TFont Defined = *Font;
        Font->SetColor(colour);
        Font->SetName(face.toStdString());
        auto* Edit = Form1->SpinEdit1->Widget()->findChild<QLineEdit*>();
        QVERIFY(Edit);
        // Selected text, as the box's whole text is once the window is active, shows in the highlight's
        // colours.
        Edit->deselect();
        const QFontInfo Face(Edit->font());
        const QImage Text = Edit->grab().toImage();
        Font->Assign(Defined);

        QVERIFY2(QFontDatabase::writingSystems(Face.family()).contains(QFontDatabase::Japanese),
                 qPrintable(Face.family()));
        int Reds = 0;
        for (int Y = 0; Y < Text.height(); ++Y)
            for (int X = 0; X < Text.width(); ++X) {
                const QColor Pixel = Text.pixelColor(X, Y);
                Reds += Pixel.red() > 200 && Pixel.green() < 60 && Pixel.blue() < 60;
            }
        QCOMPARE(Reds > 0, red);
    }

    void centredOnTheScreen()
    {
        const QRect Screen = QGuiApplication::primaryScreen()->geometry();
        const QRect Client = Form1->Widget()->geometry();
        QCOMPARE(Client.topLeft(), QPoint((Screen.width() - 364) / 2, (Screen.height() - 337) / 2));
    }

    void resizingKeepsThePanelsDistances_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::newRow("larger") << QSize(640, 480);
        QTest::newRow("smaller") << QSize(200, 120);
        QTest::newRow("narrower than the margins") << QSize(8, 30);
        QTest::newRow("as defined") << QSize(364, 337);
    }

    void resizingKeepsThePanelsDistances()
    {
        QFETCH(QSize, client);
        Form1->Widget()->resize(client); // as the user does it, with the frame
        QCoreApplication::processEvents();
        QCOMPARE(Bounds(Form1->MyPanel),
                 QRect(5, 35, std::max(client.width() - 10, 0), std::max(client.height() - 45, 0)));
        for (int I = 0; I < CurvePointCount; ++I)
            QCOMPARE(CurvePoints[I], CurveStartPoints[I]);
    }

    // Made too small, the panel cuts the curve at its edge; made large again, it shows it unchanged.
    void shrinkingCutsTheCurveOffAndEnlargingBringsItBack()
    {
        const QImage Start = Grab(Form1->MyPanel);
        Form1->Widget()->resize(180, 150);
        QCoreApplication::processEvents();
        const QImage Small = Grab(Form1->MyPanel);
        QCOMPARE(Small.size(), QSize(170, 105));
        QCOMPARE(Small, Start.copy(0, 0, 170, 105));
        Form1->Widget()->resize(364, 337);
        QCoreApplication::processEvents();
        QCOMPARE(Grab(Form1->MyPanel), Start);
    }

    // The spin box has the keyboard from the start, after a click on the panel and after reactivation.
    void keyboardStaysWithTheSpinBox()
    {
        QWidget* Window = Form1->Widget();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        QVERIFY(Form1->SpinEdit1->Focused());

        QTest::mouseClick(Form1->MyPanel->Widget(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(Form1->SpinEdit1->Focused());

        QTest::keyClick(Window, Qt::Key_Tab);
        QVERIFY(Form1->SpinEdit1->Focused());

        QWidget Other;
        Other.show();
        Other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Other));
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        QVERIFY(Form1->SpinEdit1->Focused());
    }
};

CLOSED_CURVE_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
