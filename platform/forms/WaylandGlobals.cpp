#include "platform/forms/WaylandGlobals.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

namespace {

struct TWanted
{
    const wl_interface* Interface;
    uint32_t Version;
    const void* Listener;
    void* ListenerData;
    void* Bound = nullptr;
};

void Global(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version)
{
    auto* Wanted = static_cast<TWanted*>(Data);
    if (Wanted->Bound || std::strcmp(Interface, Wanted->Interface->name) != 0 || Version < Wanted->Version)
        return;
    Wanted->Bound = wl_registry_bind(Registry, Name, Wanted->Interface, Wanted->Version);
    if (Wanted->Listener)
        wl_proxy_add_listener(static_cast<wl_proxy*>(Wanted->Bound),
                              reinterpret_cast<void (**)(void)>(const_cast<void*>(Wanted->Listener)),
                              Wanted->ListenerData);
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener{Global, GlobalRemove};

} // namespace

// The registry is read on a queue of our own, so that looking for the global dispatches none of Qt's
// events from inside a handler of the program's: one roundtrip for the registry's globals, a second for
// the events the bound global sends at once. The global then goes to Qt's queue.
void* BindWaylandGlobal(wl_display* Display, const wl_interface* Interface, uint32_t Version,
                        const void* Listener, void* ListenerData)
{
    wl_event_queue* Queue = wl_display_create_queue(Display);
    auto* Wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(Display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(Wrapper), Queue);
    wl_registry* Registry = wl_display_get_registry(Wrapper);
    wl_proxy_wrapper_destroy(Wrapper);

    TWanted Wanted{Interface, Version, Listener, ListenerData};
    wl_registry_add_listener(Registry, &RegistryListener, &Wanted);
    wl_display_roundtrip_queue(Display, Queue);
    if (Wanted.Bound)
        wl_display_roundtrip_queue(Display, Queue);
    if (Wanted.Bound)
        wl_proxy_set_queue(static_cast<wl_proxy*>(Wanted.Bound), nullptr);
    wl_registry_destroy(Registry);
    wl_event_queue_destroy(Queue);
    return Wanted.Bound;
}

namespace {

QPlatformNativeInterface* WaylandNative()
{
    if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    return qGuiApp->platformNativeInterface();
}

} // namespace

wl_display* QtWaylandDisplay()
{
    return QtWaylandObject<wl_display>("wl_display");
}

void* QtWaylandObject(const char* Name)
{
    QPlatformNativeInterface* Native = WaylandNative();
    return Native ? Native->nativeResourceForIntegration(Name) : nullptr;
}

wl_surface* QtWaylandSurface(QWindow* Window)
{
    QPlatformNativeInterface* Native = WaylandNative();
    return Native && Window ? static_cast<wl_surface*>(Native->nativeResourceForWindow("surface", Window))
                            : nullptr;
}
