// Windows has no Wayland: no window is a Wayland surface, so the screen painter never gets a surface of
// its own and paints through Qt's backing store, as on X11. These let the painter's Wayland way link.
#include "platform/forms/WaylandGlobals.h"
#include "platform/forms/WaylandSurface.h"

wl_display* QtWaylandDisplay()
{
    return nullptr;
}

std::unique_ptr<TWaylandSurface> TWaylandSurface::Over(QWidget&, TEvents)
{
    return nullptr;
}

// No surface is ever made, so none of these is ever called.
TWaylandSurface::~TWaylandSurface() = default;

bool TWaylandSurface::Show(TDisplayList)
{
    VERIFY(!"a Wayland surface on Windows");
    return false;
}

bool TWaylandSurface::ReadyForFrame()
{
    VERIFY(!"a Wayland surface on Windows");
    return false;
}

bool TWaylandSurface::Shows(QSize) const
{
    VERIFY(!"a Wayland surface on Windows");
    return false;
}
