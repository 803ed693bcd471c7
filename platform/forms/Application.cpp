#include "platform/forms/Application.h"

#include "platform/drawing/GdiPlus.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/NoDisplay.h"
#include "platform/forms/StartAndEnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

TApplication* Application = nullptr;

namespace {

// Sizes and positions are device pixels, never scaled to the screen's resolution: whatever the desktop
// asks of Qt through its environment, nothing is scaled.
void KeepDevicePixels()
{
    for (const char* Name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
          "QT_DEVICE_PIXEL_RATIO", "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(Name);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

// What Qt says while it looks for a display is held back: if no display can be opened, one line that
// says so replaces it all, and the program ends with status 1 instead of aborting.
struct TMessage
{
    QtMsgType Type;
    const char* File;
    int Line;
    const char* Function;
    const char* Category;
    QString Text;
};
std::vector<TMessage> HeldMessages;
TAskedDisplay Asked;

void HoldMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (Type != QtFatalMsg) {
        HeldMessages.push_back({Type, Context.file, Context.line, Context.function, Context.category, Text});
        return;
    }
    QStringList Said;
    for (const TMessage& Message : HeldMessages)
        Said << Message.Text;
    Said << Text;
    const QString Line = NoDisplayLine(Asked, Said);
    std::fputs(Line.toLocal8Bit().constData(), stderr);
    std::_Exit(1);
}

std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv)
{
    Asked = AskedDisplay(argc, argv);
    const QtMessageHandler Previous = qInstallMessageHandler(HoldMessage);
    auto Toolkit = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(Previous);
    for (const TMessage& Message : std::exchange(HeldMessages, {}))
        qt_message_output(Message.Type,
                          QMessageLogContext(Message.File, Message.Line, Message.Function, Message.Category),
                          Message.Text);
    return Toolkit;
}

// The program's windows show the icon its menu entry names, the program's own name in the desktop's
// icon theme, where one is installed; else the one compiled into the program. On Wayland the compositor
// finds the icon through the window's app id, which is that same name, as is the menu entry's file.
void GiveWindowsTheProgramIcon()
{
    QIcon CompiledIn;
    for (const QFileInfo& File : QDir(QStringLiteral(":/program-icon")).entryInfoList()) {
        // PNG files, read as such: asked to guess, the reader first loads every image plugin to ask it.
        QImageReader Reader(File.filePath(), "png");
        Reader.setAutoDetectImageFormat(false);
        CompiledIn.addPixmap(QPixmap::fromImage(Reader.read()));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(QCoreApplication::applicationName(), CompiledIn));
}

// Looking the icon up in the theme and decoding the pictures takes longer than the first frame itself,
// and nobody waits for a window's icon: the windows get it once the main window's first frame is out.
// The toolkit paints a window in one go and hands it to the window system just before its loop waits.
class TIconAfterFirstFrame : public QObject
{
public:
    explicit TIconAfterFirstFrame(QWidget* Window) : QObject(Window) { Window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            Watched->removeEventFilter(this);
            AfterTheFrameIsOut();
        }
        return false;
    }

private:
    void AfterTheFrameIsOut()
    {
        QAbstractEventDispatcher* Loop = QAbstractEventDispatcher::instance();
        connect(Loop, &QAbstractEventDispatcher::aboutToBlock, this, [this, Loop] {
            disconnect(Loop, nullptr, this, nullptr);
            QTimer::singleShot(0, this, [this] {
                GiveWindowsTheProgramIcon();
                ReturnFreedMemory();
                deleteLater();
            });
        });
    }
};

} // namespace

void TApplication::Run()
{
    if (!FMainForm)
        return;
    FMainForm->Show();
    new TIconAfterFirstFrame(FMainForm->Widget());
    FMainForm->Widget()->activateWindow();
    QApplication::exec();
}

struct TPlatform::TState
{
    std::unique_ptr<QApplication> Toolkit;
    ULONG_PTR GdiplusToken = 0;
};

TPlatform::TPlatform(int& argc, char** argv) : FState(std::make_unique<TState>())
{
    KeepDevicePixels();
    PrepareTheWindowingSystem(AskedDisplay(argc, argv).Platform);
    FState->Toolkit = StartToolkit(argc, argv);
    InstallAccessibleControls();
    KeepCharactersUtf8();
    // The free, metric-compatible counterpart of the Japanese face the forms name.
    for (const char* Name : {"ＭＳ Ｐゴシック", "MS PGothic"})
        QFont::insertSubstitution(QString::fromUtf8(Name), QStringLiteral("IPAPGothic"));
    const GdiplusStartupInput Input;
    GdiplusStartup(&FState->GdiplusToken, &Input);
    Application = new TApplication;
}

TPlatform::~TPlatform()
{
    delete Application;
    Application = nullptr;
    GdiplusShutdown(FState->GdiplusToken);
    EndNowWhereClosingTheToolkitCanHang();
}
