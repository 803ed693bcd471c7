// X11; on Wayland only the program itself destroys its surfaces.
#include "platform/forms/WidgetSystem.h"
#include "platform/forms/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace {

// Qt selects structure events on its windows: the destruction of one comes to the program too. Lives
// as long as the window it watches, and stops watching with it.
class TX11WindowLoss : public QObject, public QAbstractNativeEventFilter
{
public:
    TX11WindowLoss(QWidget* Window, std::function<void()> Lost)
        : QObject(Window), FWindow(Window), FLost(std::move(Lost))
    {
    }

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override
    {
        if (Type != "xcb_generic_event_t")
            return false;
        const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
        if ((Event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* Destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(Event);
        // The program's own end destroys its windows once they are hidden.
        if (!FWindow->isVisible() || Destroyed->window != xcb_window_t(FWindow->internalWinId()))
            return false;
        qWarning("the window was destroyed by another X client: it is closed");
        QTimer::singleShot(0, this, FLost);
        return false;
    }

private:
    QWidget* FWindow;
    std::function<void()> FLost;
};

} // namespace

void WatchWindowLoss(QWidget* Window, std::function<void()> Lost)
{
    if (!QtX11Connection())
        return;
    QCoreApplication::instance()->installNativeEventFilter(new TX11WindowLoss(Window, std::move(Lost)));
}
