#pragma once
// Inside the layer only: the compositor's globals that Qt binds for itself but does not hand out.

#include <cstdint>

class QWindow;
struct wl_display;
struct wl_interface;
struct wl_surface;

// Binds the compositor's global of this interface at Version, on Qt's event queue, so that its objects'
// events are dispatched with the rest of the window's. Null where the compositor has none, or offers it
// only at an older version. A listener given hears the global's own events from the moment it is
// bound; those the compositor sends as it binds (wp_presentation's clock) have come by the return.
void* BindWaylandGlobal(wl_display* Display, const wl_interface* Interface, uint32_t Version,
                        const void* Listener = nullptr, void* ListenerData = nullptr);

// Qt's connection to the compositor while Qt keeps it; null on any other platform.
wl_display* QtWaylandDisplay();

// One of the objects Qt made on that connection, by the name its native interface gives it
// ("compositor", "wl_pointer"); null where there is none.
void* QtWaylandObject(const char* Name);
template <typename T> T* QtWaylandObject(const char* Name)
{
    return static_cast<T*>(QtWaylandObject(Name));
}

// The window's own surface, while it has one.
wl_surface* QtWaylandSurface(QWindow* Window);
