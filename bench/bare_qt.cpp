// The yardstick for start-up and memory: an empty Qt Widgets window of the main window's size, started
// as the program starts (device pixels, no scaling), with nothing in it.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication Application(argc, argv);
    QWidget Window;
    Window.resize(364, 337);
    Window.show();
    return QApplication::exec();
}
