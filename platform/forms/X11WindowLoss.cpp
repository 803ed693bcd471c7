#include "platform/forms/X11WindowLoss.h"

#include "platform/forms/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Qt selects structure events on its windows: the destruction of one comes to the program too.
class TX11WindowLoss : public QAbstractNativeEventFilter
{
public:
    TX11WindowLoss(QWidget* Window, std::function<void()> Lost) : FWindow(Window), FLost(std::move(Lost)) {}

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override
    {
        if (Type != "xcb_generic_event_t")
            return false;
        const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
        if ((Event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* Destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(Event);
        // The program's own end destroys its windows once they are hidden.
        if (!FWindow || !FWindow->isVisible() || Destroyed->window != xcb_window_t(FWindow->internalWinId()))
            return false;
        qWarning("the window was destroyed by another X client: it is closed");
        QTimer::singleShot(0, FWindow, FLost);
        return false;
    }

private:
    QPointer<QWidget> FWindow;
    std::function<void()> FLost;
};

} // namespace

void WatchX11WindowLoss(QWidget* Window, std::function<void()> Lost)
{
    if (!QtX11Connection())
        return;
    // Lives as long as the program: the watched windows are its few forms.
    QCoreApplication::instance()->installNativeEventFilter(new TX11WindowLoss(Window, std::move(Lost)));
}
