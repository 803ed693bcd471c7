#include "VirtualSeat.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QElapsedTimer>
#include <QSize>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

struct TVirtualSeat::TState
{
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    wl_seat* Seat = nullptr;
    // Every seat of the compositor until the one asked for is known by its name.
    std::vector<std::pair<wl_seat*, std::string>> Seats;
    xdg_wm_base* WmBase = nullptr;
    zwlr_virtual_pointer_manager_v1* PointerManager = nullptr;
    zwp_virtual_keyboard_manager_v1* KeyboardManager = nullptr;

    zwlr_virtual_pointer_v1* Pointer = nullptr;
    zwp_virtual_keyboard_v1* Keyboard = nullptr;

    // The observer: a window filling the output under the program's.
    wl_surface* Surface = nullptr;
    xdg_surface* XdgSurface = nullptr;
    xdg_toplevel* Toplevel = nullptr;
    wl_buffer* Buffer = nullptr;
    int Width = 0, Height = 0;
    bool Configured = false;
    wl_pointer* SeatPointer = nullptr;
    bool PointerOnObserver = false;
    QPointF PointerAt;

    QElapsedTimer Clock;
    uint32_t Now() const { return uint32_t(Clock.elapsed()); }
};

namespace {

using TState = TVirtualSeat::TState;

template <typename T>
T* Bind(wl_registry* Registry, uint32_t Name, const wl_interface& Interface, uint32_t Version)
{
    return static_cast<T*>(wl_registry_bind(Registry, Name, &Interface, Version));
}

void Global(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t)
{
    auto* S = static_cast<TState*>(Data);
    const auto Is = [Interface](const wl_interface& Candidate) {
        return std::strcmp(Interface, Candidate.name) == 0;
    };
    if (Is(wl_compositor_interface))
        S->Compositor = Bind<wl_compositor>(Registry, Name, wl_compositor_interface, 4);
    else if (Is(wl_shm_interface))
        S->Shm = Bind<wl_shm>(Registry, Name, wl_shm_interface, 1);
    else if (Is(wl_seat_interface) && !S->Seat) // seats that come later are not looked at
        S->Seats.push_back({Bind<wl_seat>(Registry, Name, wl_seat_interface, 2), {}});
    else if (Is(xdg_wm_base_interface))
        S->WmBase = Bind<xdg_wm_base>(Registry, Name, xdg_wm_base_interface, 1);
    else if (Is(zwlr_virtual_pointer_manager_v1_interface))
        S->PointerManager = Bind<zwlr_virtual_pointer_manager_v1>(
            Registry, Name, zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (Is(zwp_virtual_keyboard_manager_v1_interface))
        S->KeyboardManager = Bind<zwp_virtual_keyboard_manager_v1>(
            Registry, Name, zwp_virtual_keyboard_manager_v1_interface, 1);
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener{Global, GlobalRemove};

void Ping(void*, xdg_wm_base* WmBase, uint32_t Serial)
{
    xdg_wm_base_pong(WmBase, Serial);
}

const xdg_wm_base_listener WmBaseListener{Ping};

void SurfaceConfigure(void* Data, xdg_surface* Surface, uint32_t Serial)
{
    xdg_surface_ack_configure(Surface, Serial);
    static_cast<TState*>(Data)->Configured = true;
}

const xdg_surface_listener SurfaceListener{SurfaceConfigure};

void ToplevelConfigure(void* Data, xdg_toplevel*, int32_t Width, int32_t Height, wl_array*)
{
    auto* S = static_cast<TState*>(Data);
    if (Width > 0 && Height > 0) {
        S->Width = Width;
        S->Height = Height;
    }
}

void ToplevelClose(void*, xdg_toplevel*) {}

// Version 1 of the shell: configure and close are all a toplevel hears, the others never come.
const xdg_toplevel_listener ToplevelListener{.configure = ToplevelConfigure,
                                             .close = ToplevelClose,
                                             .configure_bounds = nullptr,
                                             .wm_capabilities = nullptr};

void Enter(void* Data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t X, wl_fixed_t Y)
{
    auto* S = static_cast<TState*>(Data);
    S->PointerOnObserver = true;
    S->PointerAt = {wl_fixed_to_double(X), wl_fixed_to_double(Y)};
}

void Leave(void* Data, wl_pointer*, uint32_t, wl_surface*)
{
    static_cast<TState*>(Data)->PointerOnObserver = false;
}

void Motion(void* Data, wl_pointer*, uint32_t, wl_fixed_t X, wl_fixed_t Y)
{
    static_cast<TState*>(Data)->PointerAt = {wl_fixed_to_double(X), wl_fixed_to_double(Y)};
}

void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

// Version 1 of the pointer: these five events are all it has, the others never come.
const wl_pointer_listener PointerListener{.enter = Enter,
                                          .leave = Leave,
                                          .motion = Motion,
                                          .button = PointerButton,
                                          .axis = Axis,
                                          .frame = nullptr,
                                          .axis_source = nullptr,
                                          .axis_stop = nullptr,
                                          .axis_discrete = nullptr,
                                          .axis_value120 = nullptr};

void Capabilities(void* Data, wl_seat* Seat, uint32_t Capabilities)
{
    auto* S = static_cast<TState*>(Data);
    if (Seat == S->Seat && (Capabilities & WL_SEAT_CAPABILITY_POINTER) && !S->SeatPointer) {
        S->SeatPointer = wl_seat_get_pointer(Seat);
        wl_pointer_add_listener(S->SeatPointer, &PointerListener, S);
    }
}

void SeatName(void* Data, wl_seat* Seat, const char* Name)
{
    for (auto& [Candidate, Named] : static_cast<TState*>(Data)->Seats)
        if (Candidate == Seat)
            Named = Name;
}

// Version 2 of the seat and its pointer: the seat names itself.
const wl_seat_listener SeatListener{.capabilities = Capabilities, .name = SeatName};

// A shared-memory file of Size bytes, or -1.
int SharedFile(size_t Size)
{
    const int Fd = memfd_create("closed-curve-test", MFD_CLOEXEC);
    if (Fd >= 0 && ftruncate(Fd, off_t(Size)) != 0) {
        close(Fd);
        return -1;
    }
    return Fd;
}

// The usual US keymap, as the compositor wants it: text in a file.
bool SendKeymap(zwp_virtual_keyboard_v1* Keyboard)
{
    xkb_context* Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* Keymap =
        Context ? xkb_keymap_new_from_names(Context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* Text = Keymap ? xkb_keymap_get_as_string(Keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool Sent = false;
    if (Text) {
        const size_t Size = std::strlen(Text) + 1;
        const int Fd = SharedFile(Size);
        if (Fd >= 0 && pwrite(Fd, Text, Size, 0) == ssize_t(Size)) {
            zwp_virtual_keyboard_v1_keymap(Keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, Fd, uint32_t(Size));
            Sent = true;
        }
        if (Fd >= 0)
            close(Fd);
    }
    free(Text);
    xkb_keymap_unref(Keymap);
    xkb_context_unref(Context);
    return Sent;
}

wl_buffer* GreyBuffer(wl_shm* Shm, int Width, int Height)
{
    const int Stride = Width * 4;
    const size_t Size = size_t(Stride) * size_t(Height);
    const int Fd = SharedFile(Size);
    if (Fd < 0)
        return nullptr;
    void* Pixels = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
    if (Pixels != MAP_FAILED) {
        std::memset(Pixels, 0x60, Size);
        munmap(Pixels, Size);
    }
    wl_shm_pool* Pool = wl_shm_create_pool(Shm, Fd, int32_t(Size));
    wl_buffer* Buffer = wl_shm_pool_create_buffer(Pool, 0, Width, Height, Stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(Pool);
    close(Fd);
    return Buffer;
}

} // namespace

TVirtualSeat::TVirtualSeat() : S(std::make_unique<TState>())
{
    S->Clock.start();
}

TVirtualSeat::~TVirtualSeat()
{
    if (!S->Display)
        return;
    // Disconnecting destroys every object of the client on the compositor's side; the client's own
    // proxies for them go first, children before what made them.
    auto Destroy = [](auto* Object, void (*DestroyIt)(std::remove_pointer_t<decltype(Object)>*)) {
        if (Object)
            DestroyIt(Object);
    };
    Destroy(S->SeatPointer, wl_pointer_destroy);
    Destroy(S->Buffer, wl_buffer_destroy);
    Destroy(S->Toplevel, xdg_toplevel_destroy);
    Destroy(S->XdgSurface, xdg_surface_destroy);
    Destroy(S->Surface, wl_surface_destroy);
    Destroy(S->Keyboard, zwp_virtual_keyboard_v1_destroy);
    Destroy(S->Pointer, zwlr_virtual_pointer_v1_destroy);
    Destroy(S->KeyboardManager, zwp_virtual_keyboard_manager_v1_destroy);
    Destroy(S->PointerManager, zwlr_virtual_pointer_manager_v1_destroy);
    Destroy(S->WmBase, xdg_wm_base_destroy);
    Destroy(S->Seat, wl_seat_destroy);
    Destroy(S->Shm, wl_shm_destroy);
    Destroy(S->Compositor, wl_compositor_destroy);
    Destroy(S->Registry, wl_registry_destroy);
    wl_display_disconnect(S->Display);
}

bool TVirtualSeat::Connect(const char* SeatName)
{
    S->Display = wl_display_connect(nullptr);
    if (!S->Display)
        return false;
    S->Registry = wl_display_get_registry(S->Display);
    wl_registry_add_listener(S->Registry, &RegistryListener, S.get());
    wl_display_roundtrip(S->Display);
    for (auto& [Seat, Name] : S->Seats)
        wl_seat_add_listener(Seat, &SeatListener, S.get());
    wl_display_roundtrip(S->Display);
    // The first seat, or the one of that name; the others go.
    for (auto& [Seat, Name] : S->Seats)
        if (!S->Seat && (!SeatName || Name == SeatName))
            S->Seat = Seat;
        else
            wl_seat_destroy(Seat);
    S->Seats.clear();
    if (!S->Compositor || !S->Shm || !S->Seat || !S->WmBase || !S->PointerManager || !S->KeyboardManager)
        return false;
    xdg_wm_base_add_listener(S->WmBase, &WmBaseListener, S.get());

    // The seat has a pointer and a keyboard only while a device of each kind exists: these live as
    // long as the suite.
    S->Pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(S->PointerManager, S->Seat);
    S->Keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(S->KeyboardManager, S->Seat);
    if (!SendKeymap(S->Keyboard))
        return false;
    wl_display_roundtrip(S->Display);
    // One observer is enough: another seat's pointer is followed through the program's messages. Its
    // absolute moves take the suite's output size then.
    if (SeatName) {
        S->Width = 1280;
        S->Height = 800;
        return true;
    }

    return MapObserver() && S->SeatPointer;
}

// A window of the suite's own, which the compositor tiles over the whole output.
bool TVirtualSeat::MapObserver()
{
    S->Configured = false;
    S->Width = S->Height = 0;
    S->Surface = wl_compositor_create_surface(S->Compositor);
    S->XdgSurface = xdg_wm_base_get_xdg_surface(S->WmBase, S->Surface);
    xdg_surface_add_listener(S->XdgSurface, &SurfaceListener, S.get());
    S->Toplevel = xdg_surface_get_toplevel(S->XdgSurface);
    xdg_toplevel_add_listener(S->Toplevel, &ToplevelListener, S.get());
    xdg_toplevel_set_app_id(S->Toplevel, "closed-curve-observer");
    wl_surface_commit(S->Surface);
    while (!S->Configured)
        if (wl_display_dispatch(S->Display) < 0)
            return false;
    // Sway lets the window choose its size at first, then tiles it over the whole output, since it is
    // the only tiled window: that size is also the output's, which absolute moves refer to.
    S->Width = S->Width > 0 ? S->Width : 64;
    S->Height = S->Height > 0 ? S->Height : 64;
    return Fill();
}

bool TVirtualSeat::RenewObserver()
{
    if (!S->Surface)
        return false;
    wl_buffer_destroy(S->Buffer);
    S->Buffer = nullptr;
    xdg_toplevel_destroy(S->Toplevel);
    xdg_surface_destroy(S->XdgSurface);
    wl_surface_destroy(S->Surface);
    S->PointerOnObserver = false;
    return MapObserver();
}

// Draws the observer at the size the compositor gave it last, again until that size holds.
bool TVirtualSeat::Fill()
{
    for (QSize Drawn; Drawn != QSize(S->Width, S->Height);) {
        Drawn = QSize(S->Width, S->Height);
        if (S->Buffer)
            wl_buffer_destroy(S->Buffer);
        S->Buffer = GreyBuffer(S->Shm, S->Width, S->Height);
        if (!S->Buffer)
            return false;
        wl_surface_attach(S->Surface, S->Buffer, 0, 0);
        wl_surface_damage(S->Surface, 0, 0, S->Width, S->Height);
        wl_surface_commit(S->Surface);
        wl_display_roundtrip(S->Display);
        wl_display_roundtrip(S->Display);
    }
    return wl_display_get_error(S->Display) == 0;
}

bool TVirtualSeat::FitOutput(QSize Size, int PatienceMs)
{
    QElapsedTimer Waited;
    Waited.start();
    while (QSize(S->Width, S->Height) != Size) {
        if (Waited.elapsed() > PatienceMs || wl_display_get_error(S->Display) != 0)
            return false;
        usleep(10000);
        Sync();
    }
    return Fill();
}

void TVirtualSeat::Sync()
{
    wl_display_roundtrip(S->Display);
}

void TVirtualSeat::MoveBy(double DX, double DY)
{
    zwlr_virtual_pointer_v1_motion(S->Pointer, S->Now(), wl_fixed_from_double(DX), wl_fixed_from_double(DY));
    zwlr_virtual_pointer_v1_frame(S->Pointer);
    Sync();
}

void TVirtualSeat::MoveTo(QPoint Position)
{
    zwlr_virtual_pointer_v1_motion_absolute(S->Pointer, S->Now(), uint32_t(Position.x()),
                                            uint32_t(Position.y()), uint32_t(S->Width), uint32_t(S->Height));
    zwlr_virtual_pointer_v1_frame(S->Pointer);
    Sync();
}

void TVirtualSeat::SendMoveTo(QPoint Position)
{
    zwlr_virtual_pointer_v1_motion_absolute(S->Pointer, S->Now(), uint32_t(Position.x()),
                                            uint32_t(Position.y()), uint32_t(S->Width), uint32_t(S->Height));
    zwlr_virtual_pointer_v1_frame(S->Pointer);
    // All of it goes out now, so that the next move finds the connection's buffer empty: were the
    // buffer full while the compositor's socket is too, libwayland would give the connection up.
    // While the compositor has not read what came before, this waits for it.
    while (wl_display_flush(S->Display) < 0 && errno == EAGAIN) {
        pollfd Socket{wl_display_get_fd(S->Display), POLLOUT, 0};
        poll(&Socket, 1, -1);
    }
}

void TVirtualSeat::Button(uint32_t Code, bool Pressed)
{
    zwlr_virtual_pointer_v1_button(S->Pointer, S->Now(), Code,
                                   Pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(S->Pointer);
    Sync();
}

void TVirtualSeat::Key(uint32_t Code, bool Pressed)
{
    zwp_virtual_keyboard_v1_key(S->Keyboard, S->Now(), Code,
                                Pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    Sync();
}

void TVirtualSeat::Tap(uint32_t Code)
{
    Key(Code, true);
    Key(Code, false);
}

std::optional<QPointF> TVirtualSeat::PointerOutside() const
{
    wl_display_roundtrip(S->Display);
    if (!S->PointerOnObserver)
        return std::nullopt;
    return S->PointerAt;
}
