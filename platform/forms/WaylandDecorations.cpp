#include "platform/forms/WaylandDecorations.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstring>
#include <wayland-client.h>

namespace {

void Global(void* Data, wl_registry*, uint32_t, const char* Interface, uint32_t)
{
    if (std::strcmp(Interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool*>(Data) = true;
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener{Global, GlobalRemove};

// A compositor that offers xdg-decoration draws the frames of windows that ask it to, as Qt's do.
bool CompositorDrawsFrames()
{
    wl_display* Display = wl_display_connect(nullptr);
    if (!Display)
        return false;
    bool Offered = false;
    wl_registry* Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &RegistryListener, &Offered);
    wl_display_roundtrip(Display);
    wl_registry_destroy(Registry);
    wl_display_disconnect(Display);
    return Offered;
}

// Asked for by name, or likely: a Wayland session names its compositor in WAYLAND_DISPLAY. Without
// either the connection is not tried, so that an X11 session without a runtime folder hears nothing of
// Wayland.
bool WaylandLikely(const std::optional<std::string>& AskedPlatform)
{
    const QByteArray Platform =
        AskedPlatform ? QByteArray::fromStdString(*AskedPlatform) : qgetenv("QT_QPA_PLATFORM");
    if (!Platform.isEmpty())
        return Platform.startsWith("wayland");
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

// Qt 6.4 finds out whether it can draw a frame by loading its OpenGL buffer integration, EGL and the
// graphics driver with it (Mesa's software one where there is no GPU: some 40 ms and 50 MB), the first
// time a window is shown; the program paints with shared memory and needs none of it. Told to draw no
// frame it never looks, and where the compositor draws the frame the window looks the same (one that
// offers to and then leaves it to the window, as sway's `border csd` does, shows it without one). The
// toolkit reads the setting when the first window is shown, so it is set before the toolkit's threads
// start. Qt's connection takes a socket handed over in WAYLAND_SOCKET for itself: then nothing is asked.
void LeaveWindowFramesToTheCompositor(const std::optional<std::string>& AskedPlatform)
{
    for (const char* Name : {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION",
                             "QT_WAYLAND_DECORATION", "WAYLAND_SOCKET"})
        if (qEnvironmentVariableIsSet(Name))
            return;
    if (WaylandLikely(AskedPlatform) && CompositorDrawsFrames())
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}
