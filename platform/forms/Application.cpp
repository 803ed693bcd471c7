#include "platform/forms/Application.h"

#include "platform/drawing/GdiPlus.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

TApplication* Application = nullptr;

void TApplication::Run()
{
    if (!FMainForm)
        return;
    FMainForm->Show();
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
    // Sizes and positions are device pixels, never scaled to the screen's resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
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
    delete Application;
    Application = nullptr;
    GdiplusShutdown(FState->GdiplusToken);
}
