#include "platform/forms/WaylandGlobals.h"
#include "platform/pointer/Confinement.h"
#include "pointer-constraints-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <linux/input-event-codes.h>
#include <memory>
#include <vector>
#include <wayland-client.h>

// A Wayland client cannot move or grab the pointer: it asks the compositor to confine it to a region of
// one of its surfaces, through the pointer-constraints protocol, which Qt does not speak itself. The
// compositor holds the pointer from its "confined" on; a oneshot confinement ends for good when the
// compositor lifts it (the window lost the focus, say), and the panel's clamp covers every gap.
//
// The pointer held is the one of the seat whose press began the drag. Qt 6.4 hands out only its default
// seat's pointer, and tells its presses apart by nothing but their time, button and place: every seat
// gets a pointer of our own too, whose last press is matched to the press Qt delivers.

namespace {

// A press as a seat's pointer heard it, or as Qt delivered it: its time in milliseconds, its button
// (Linux's code) and where on the window's surface it was.
struct TPress
{
    bool Known = false;
    uint32_t Time = 0;
    uint32_t Button = 0;
    QPointF At;
};

struct TSeat
{
    uint32_t Name = 0;
    wl_seat* Seat = nullptr;
    wl_pointer* Pointer = nullptr;
    QPointF At;
    TPress LastPress;
};

struct TSeats
{
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    std::vector<std::unique_ptr<TSeat>> All;
};

TSeats Seats;
TPress Delivered;

void Enter(void* Data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t X, wl_fixed_t Y)
{
    static_cast<TSeat*>(Data)->At = {wl_fixed_to_double(X), wl_fixed_to_double(Y)};
}
void Leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void Motion(void* Data, wl_pointer*, uint32_t, wl_fixed_t X, wl_fixed_t Y)
{
    static_cast<TSeat*>(Data)->At = {wl_fixed_to_double(X), wl_fixed_to_double(Y)};
}
void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

// Only presses: a release on one seat read along with a press on another must not pass for a press.
void Button(void* Data, wl_pointer*, uint32_t, uint32_t Time, uint32_t Code, uint32_t State)
{
    auto& Seat = *static_cast<TSeat*>(Data);
    if (State == WL_POINTER_BUTTON_STATE_PRESSED)
        Seat.LastPress = {true, Time, Code, Seat.At};
}

// Version 2 of the seat and so of its pointer: these are all of its events.
const wl_pointer_listener PointerListener{.enter = Enter,
                                          .leave = Leave,
                                          .motion = Motion,
                                          .button = Button,
                                          .axis = Axis,
                                          .frame = nullptr,
                                          .axis_source = nullptr,
                                          .axis_stop = nullptr,
                                          .axis_discrete = nullptr,
                                          .axis_value120 = nullptr};

void DropPointer(TSeat& Seat)
{
    if (!Seat.Pointer)
        return;
    wl_pointer_destroy(Seat.Pointer);
    Seat.Pointer = nullptr;
}

void Capabilities(void* Data, wl_seat* Seat, uint32_t Capabilities)
{
    auto& Own = *static_cast<TSeat*>(Data);
    if ((Capabilities & WL_SEAT_CAPABILITY_POINTER) && !Own.Pointer) {
        Own.Pointer = wl_seat_get_pointer(Seat);
        wl_pointer_add_listener(Own.Pointer, &PointerListener, &Own);
    } else if (!(Capabilities & WL_SEAT_CAPABILITY_POINTER)) {
        DropPointer(Own);
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener SeatListener{.capabilities = Capabilities, .name = SeatName};

void SeatAdded(void*, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version)
{
    if (std::strcmp(Interface, wl_seat_interface.name) != 0 || Version < 2)
        return;
    auto Seat = std::make_unique<TSeat>();
    Seat->Name = Name;
    Seat->Seat = static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 2));
    wl_seat_add_listener(Seat->Seat, &SeatListener, Seat.get());
    Seats.All.push_back(std::move(Seat));
}

void SeatRemoved(void*, wl_registry*, uint32_t Name)
{
    std::erase_if(Seats.All, [Name](const std::unique_ptr<TSeat>& Seat) {
        if (Seat->Name != Name)
            return false;
        DropPointer(*Seat);
        wl_seat_destroy(Seat->Seat);
        return true;
    });
}

const wl_registry_listener SeatRegistryListener{SeatAdded, SeatRemoved};

uint32_t LinuxButton(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::LeftButton:
        return BTN_LEFT;
    case Qt::RightButton:
        return BTN_RIGHT;
    case Qt::MiddleButton:
        return BTN_MIDDLE;
    default:
        return 0;
    }
}

// Notes each press as Qt delivers it to a window, before any widget handles it.
class TPressWatch : public QObject
{
protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const bool Press =
            Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick;
        if (Press && Watched->isWindowType()) {
            const auto* Mouse = static_cast<QMouseEvent*>(Event);
            const QMargins Frame = static_cast<QWindow*>(Watched)->frameMargins();
            Delivered = {true, uint32_t(Mouse->timestamp()), LinuxButton(Mouse->button()),
                         Mouse->position() + QPointF(Frame.left(), Frame.top())};
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// The pointer of the seat whose press Qt is delivering: of the seats whose last press came at the same
// time with the same button, the one that pressed nearest to it; null where no seat's press matches.
wl_pointer* PressingPointer()
{
    const TSeat* Found = nullptr;
    qreal Nearest = 0;
    for (const std::unique_ptr<TSeat>& Seat : Seats.All) {
        const TPress& Press = Seat->LastPress;
        if (!Seat->Pointer || !Delivered.Known || !Press.Known || Press.Time != Delivered.Time ||
            Press.Button != Delivered.Button)
            continue;
        const qreal Distance = QLineF(Press.At, Delivered.At).length();
        if (!Found || Distance < Nearest) {
            Found = Seat.get();
            Nearest = Distance;
        }
    }
    return Found ? Found->Pointer : nullptr;
}

// Watched from the first turn of the event loop on, on Qt's queue, so that the seat of any press the
// program handles is known by then.
void WatchSeats()
{
    QTimer::singleShot(0, qApp, [] {
        wl_display* Display = QtWaylandDisplay();
        if (!Display || Seats.Display == Display)
            return;
        static TPressWatch Presses;
        qApp->installEventFilter(&Presses);
        Seats = TSeats();
        Seats.Display = Display;
        Seats.Registry = wl_display_get_registry(Display);
        wl_registry_add_listener(Seats.Registry, &SeatRegistryListener, nullptr);
        wl_display_flush(Display);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchSeats)

namespace {

struct TConstraints
{
    wl_display* Display = nullptr;
    zwp_pointer_constraints_v1* Global = nullptr;
};

TConstraints Constraints;
zwp_confined_pointer_v1* Confined = nullptr;
QPointer<QWindow> ConfinedWindow;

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

// A oneshot confinement that the compositor has lifted never holds again. Nothing would show were it kept
// until the release, which the loss of focus that lifts it brings anyway; it goes at once so that a
// resize in the rest of the drag sends the compositor no region for an object that is done.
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
    auto* Compositor = QtWaylandObject<wl_compositor>("compositor");
    wl_pointer* Pressing = Seats.Display == Display ? PressingPointer() : nullptr;
    auto* Pointer = Pressing ? Pressing : QtWaylandObject<wl_pointer>("wl_pointer");
    wl_surface* Surface = QtWaylandSurface(Window);
    if (!Display || !Compositor || !Pointer || !Surface || Rect.Width() <= 0 || Rect.Height() <= 0)
        return false;
    zwp_pointer_constraints_v1* Global = ConstraintsOf(Display);
    if (!Global)
        return false;
    // One confinement at a time: ClipCursor lifts the last before it asks for the next.
    VERIFY(!Confined);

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
    auto* Compositor = QtWaylandObject<wl_compositor>("compositor");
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
