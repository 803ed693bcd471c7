// X11: RandR can change the root window's size (xrandr --fb) without changing any of the screens Qt
// reports.
#include "platform/forms/SystemDesktopSize.h"
#include "platform/forms/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The root windows tell of their own changes of size once this client asks for their structure events,
// along with whatever Qt asked for on them. Qt 6.4 asks for them already, for a reason of its own (the
// system tray's MANAGER messages), so that today this changes nothing the user sees; it stays, because
// the size cap must not hang on what Qt happens to select: a roundtrip once per root, at the start.
class TRootWatch : public QAbstractNativeEventFilter
{
public:
    explicit TRootWatch(xcb_connection_t* C)
    {
        for (auto It = xcb_setup_roots_iterator(xcb_get_setup(C)); It.rem; xcb_screen_next(&It)) {
            const xcb_window_t Root = It.data->root;
            auto* Attributes =
                xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, Root), nullptr);
            const uint32_t Mask[] = {(Attributes ? Attributes->your_event_mask : 0) |
                                     XCB_EVENT_MASK_STRUCTURE_NOTIFY};
            std::free(Attributes);
            xcb_change_window_attributes(C, Root, XCB_CW_EVENT_MASK, Mask);
            FRoots.push_back(Root);
        }
        xcb_flush(C);
    }

    void Add(QObject* Context, std::function<void()> Changed)
    {
        FWatchers.push_back({Context, std::move(Changed)});
    }

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override
    {
        if (Type != "xcb_generic_event_t")
            return false;
        auto* Event = static_cast<xcb_generic_event_t*>(Message);
        if ((Event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
            return false;
        const xcb_window_t Window = reinterpret_cast<xcb_configure_notify_event_t*>(Event)->window;
        if (std::find(FRoots.begin(), FRoots.end(), Window) == FRoots.end())
            return false;
        std::erase_if(FWatchers, [](const TWatcher& W) { return !W.Context; });
        for (const TWatcher& W : std::vector<TWatcher>(FWatchers))
            W.Changed();
        return false;
    }

private:
    struct TWatcher
    {
        QPointer<QObject> Context;
        std::function<void()> Changed;
    };
    std::vector<xcb_window_t> FRoots;
    std::vector<TWatcher> FWatchers;
};

TRootWatch* RootWatch()
{
    static TRootWatch* Watch = nullptr;
    if (!Watch)
        if (xcb_connection_t* C = QtX11Connection()) {
            Watch = new TRootWatch(C);
            qGuiApp->installNativeEventFilter(Watch);
        }
    return Watch;
}

// The root window of Window's screen. With one screen, as X servers have today, that is the only root,
// and the server need not be asked: each question waits for its answer, and the first comes before the
// window's first frame.
std::optional<xcb_window_t> RootOf(xcb_connection_t* C, xcb_window_t Window)
{
    const xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(C));
    if (Screens.rem == 1)
        return Screens.data->root;
    auto* Own = xcb_get_geometry_reply(C, xcb_get_geometry(C, Window), nullptr);
    const std::optional<xcb_window_t> Root = Own ? std::optional(Own->root) : std::nullopt;
    std::free(Own);
    return Root;
}

} // namespace

QSize SystemDesktopSize(const QWidget& Window)
{
    xcb_connection_t* C = QtX11Connection();
    if (!C || !Window.testAttribute(Qt::WA_WState_Created))
        return {};
    const std::optional<xcb_window_t> Root = RootOf(C, xcb_window_t(Window.winId()));
    auto* Geometry = Root ? xcb_get_geometry_reply(C, xcb_get_geometry(C, *Root), nullptr) : nullptr;
    const QSize Size = Geometry ? QSize(Geometry->width, Geometry->height) : QSize();
    std::free(Geometry);
    return Size;
}

void WatchSystemDesktopSize(QObject* Context, std::function<void()> Changed)
{
    if (TRootWatch* Watch = RootWatch())
        Watch->Add(Context, std::move(Changed));
}
