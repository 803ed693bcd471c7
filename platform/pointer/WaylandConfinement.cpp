#include "platform/forms/WaylandGlobals.h"
#include "platform/pointer/Confinement.h"
#include "pointer-constraints-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

// A Wayland client cannot move or grab the pointer: it asks the compositor to confine it to a region of
// one of its surfaces, through the pointer-constraints protocol, which Qt does not speak itself. The
// compositor holds the pointer from its "confined" on; a oneshot confinement ends for good when the
// compositor lifts it (the window lost the focus, say), and the panel's clamp covers every gap.

namespace {

struct TConstraints
{
    wl_display* Display = nullptr;
    zwp_pointer_constraints_v1* Global = nullptr;
};

TConstraints Constraints;
zwp_confined_pointer_v1* Confined = nullptr;
QPointer<QWindow> ConfinedWindow;

QPlatformNativeInterface* Native()
{
    return qGuiApp ? qGuiApp->platformNativeInterface() : nullptr;
}

template <typename T> T* IntegrationResource(const char* Name)
{
    QPlatformNativeInterface* Interface = Native();
    return Interface ? static_cast<T*>(Interface->nativeResourceForIntegration(Name)) : nullptr;
}

// Looked for once per connection; null when the compositor does not offer the protocol. The confinements
// made from it are dispatched along with the rest of the window's events.
zwp_pointer_constraints_v1* ConstraintsOf(wl_display* Display)
{
    if (Constraints.Display != Display)
        Constraints = {Display, static_cast<zwp_pointer_constraints_v1*>(
                                    BindWaylandGlobal(Display, &zwp_pointer_constraints_v1_interface, 1))};
    return Constraints.Global;
}

// Rect in the surface's own coordinates. Where Qt draws the window's frame itself, the surface holds
// the frame too and the client area starts inside it.
wl_region* SurfaceRegion(wl_compositor* Compositor, QWindow& Window, const TRect& Rect)
{
    const QMargins Frame = Window.frameMargins();
    const QPoint TopLeft =
        Window.mapFromGlobal(QPoint(Rect.Left, Rect.Top)) + QPoint(Frame.left(), Frame.top());
    wl_region* Region = wl_compositor_create_region(Compositor);
    wl_region_add(Region, TopLeft.x(), TopLeft.y(), Rect.Width(), Rect.Height());
    return Region;
}

void Forget()
{
    Confined = nullptr;
    ConfinedWindow = nullptr;
}

void Held(void*, zwp_confined_pointer_v1*) {}

// A oneshot confinement that the compositor has lifted never holds again: it goes at once.
void Lifted(void*, zwp_confined_pointer_v1* Lifted)
{
    zwp_confined_pointer_v1_destroy(Lifted);
    if (Lifted == Confined)
        Forget();
}

const zwp_confined_pointer_v1_listener ConfinedListener{Held, Lifted};

// The proxies belong to Qt's connection: once Qt has let go of it, nothing of it may be touched.
wl_display* LiveDisplay()
{
    wl_display* Display = QtWaylandDisplay();
    return Display && Display == Constraints.Display ? Display : nullptr;
}

} // namespace

bool WaylandConfinement::Confine(QWindow* Window, const TRect& Rect)
{
    wl_display* Display = QtWaylandDisplay();
    auto* Compositor = IntegrationResource<wl_compositor>("compositor");
    auto* Pointer = IntegrationResource<wl_pointer>("wl_pointer");
    auto* Surface = Window && Native()
                        ? static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", Window))
                        : nullptr;
    if (!Display || !Compositor || !Pointer || !Surface || Rect.Width() <= 0 || Rect.Height() <= 0)
        return false;
    zwp_pointer_constraints_v1* Global = ConstraintsOf(Display);
    if (!Global)
        return false;

    wl_region* Region = SurfaceRegion(Compositor, *Window, Rect);
    Confined = zwp_pointer_constraints_v1_confine_pointer(Global, Surface, Pointer, Region,
                                                          ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_ONESHOT);
    wl_region_destroy(Region);
    zwp_confined_pointer_v1_add_listener(Confined, &ConfinedListener, nullptr);
    ConfinedWindow = Window;
    wl_display_flush(Display);
    return true;
}

// The new region holds from the window surface's next commit on, which the window's repaint after its
// change of size brings.
void WaylandConfinement::Follow(const TRect& Rect)
{
    wl_display* Display = LiveDisplay();
    auto* Compositor = IntegrationResource<wl_compositor>("compositor");
    if (!Display || !Compositor || !Confined || !ConfinedWindow || Rect.Width() <= 0 || Rect.Height() <= 0)
        return;
    wl_region* Region = SurfaceRegion(Compositor, *ConfinedWindow, Rect);
    zwp_confined_pointer_v1_set_region(Confined, Region);
    wl_region_destroy(Region);
    wl_display_flush(Display);
}

void WaylandConfinement::Release()
{
    if (!Confined)
        return;
    if (wl_display* Display = LiveDisplay()) {
        zwp_confined_pointer_v1_destroy(Confined);
        wl_display_flush(Display);
    }
    Forget();
}
