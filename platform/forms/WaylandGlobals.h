#pragma once
// Inside the layer only: the compositor's globals that Qt binds for itself but does not hand out.

#include <cstdint>

struct wl_display;
struct wl_interface;

// Binds the compositor's global of this interface at Version (or its own, where that is lower), on
// Qt's event queue, so that its objects' events are dispatched with the rest of the window's. Null
// where the compositor has none or only an older one. A listener given hears the global's own events
// from the moment it is bound.
void* BindWaylandGlobal(wl_display* Display, const wl_interface* Interface, uint32_t Version,
                        const void* Listener = nullptr, void* ListenerData = nullptr);

// Qt's connection to the compositor while Qt keeps it; null on any other platform.
wl_display* QtWaylandDisplay();
