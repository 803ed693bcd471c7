#include "platform/forms/WaylandSurface.h"

#include "platform/Types.h"
#include "platform/forms/WaylandGlobals.h"
#include "presentation-time-client-protocol.h"

#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <wayland-client.h>

namespace {

struct TGlobals
{
    wl_display* Display = nullptr;
    wl_subcompositor* Subcompositor = nullptr;
    wl_shm* Shm = nullptr;
    wp_presentation* Presentation = nullptr;
    // The clock the compositor's presentation times are on: of use only where it is the steady one.
    bool SteadyClock = false;
};

void PresentationClock(void* Data, wp_presentation*, uint32_t Clock)
{
    static_cast<TGlobals*>(Data)->SteadyClock = Clock == CLOCK_MONOTONIC;
}

const wp_presentation_listener PresentationListener{PresentationClock};

// Looked for once per connection.
const TGlobals& GlobalsOf(wl_display* Display)
{
    static TGlobals Globals;
    if (Globals.Display != Display) {
        Globals = TGlobals{};
        Globals.Display = Display;
        Globals.Subcompositor =
            static_cast<wl_subcompositor*>(BindWaylandGlobal(Display, &wl_subcompositor_interface, 1));
        Globals.Shm = static_cast<wl_shm*>(BindWaylandGlobal(Display, &wl_shm_interface, 1));
        Globals.Presentation = static_cast<wp_presentation*>(
            BindWaylandGlobal(Display, &wp_presentation_interface, 1, &PresentationListener, &Globals));
    }
    return Globals;
}

} // namespace

struct TWaylandListeners
{
    static void Released(void* Data, wl_buffer*)
    {
        auto& Memory = *static_cast<TWaylandSurface::TMemory*>(Data);
        Memory.Owner->FListener.Released(Memory.Slot);
    }

    static void FrameDone(void* Data, wl_callback* Callback, uint32_t Millisecond)
    {
        auto& Surface = *static_cast<TWaylandSurface*>(Data);
        wl_callback_destroy(Callback);
        Surface.FFrameCallback = nullptr;
        Surface.FListener.FrameDone(Millisecond);
    }

    static void Forget(TWaylandSurface& Surface, struct wp_presentation_feedback* Feedback)
    {
        std::erase(Surface.FFeedback, Feedback);
        wp_presentation_feedback_destroy(Feedback);
    }

    static void SyncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}

    static void Presented(void* Data, struct wp_presentation_feedback* Feedback, uint32_t SecondsHigh,
                          uint32_t SecondsLow, uint32_t Nanoseconds, uint32_t Refresh, uint32_t, uint32_t,
                          uint32_t)
    {
        auto& Surface = *static_cast<TWaylandSurface*>(Data);
        Forget(Surface, Feedback);
        const auto Seconds = std::chrono::seconds((uint64_t{SecondsHigh} << 32) | SecondsLow);
        Surface.FListener.Presented(
            std::chrono::steady_clock::time_point(Seconds + std::chrono::nanoseconds(Nanoseconds)),
            std::chrono::nanoseconds(Refresh));
    }

    static void Discarded(void* Data, struct wp_presentation_feedback* Feedback)
    {
        auto& Surface = *static_cast<TWaylandSurface*>(Data);
        Forget(Surface, Feedback);
        Surface.FListener.Discarded();
    }

    static constexpr wl_buffer_listener Buffer{Released};
    static constexpr wl_callback_listener Frame{FrameDone};
    static constexpr wp_presentation_feedback_listener Feedback{SyncOutput, Presented, Discarded};
};

std::unique_ptr<TWaylandCompositor> TWaylandSurface::Over(QWidget& Widget, TListener& Listener)
{
    wl_display* Display = QtWaylandDisplay();
    auto* Compositor = QtWaylandObject<wl_compositor>("compositor");
    wl_surface* Parent = QtWaylandSurface(Widget.window()->windowHandle());
    if (!Display || !Compositor || !Parent)
        return nullptr;
    const TGlobals& Globals = GlobalsOf(Display);
    if (!Globals.Subcompositor || !Globals.Shm)
        return nullptr;

    wl_surface* Surface = wl_compositor_create_surface(Compositor);
    wl_subsurface* Subsurface = wl_subcompositor_get_subsurface(Globals.Subcompositor, Surface, Parent);
    // Its own frames, whenever they are ready, rather than with its window's.
    wl_subsurface_set_desync(Subsurface);
    // The pointer goes through it to the window's surface, whose events Qt hands to the widget.
    wl_region* Nowhere = wl_compositor_create_region(Compositor);
    wl_surface_set_input_region(Surface, Nowhere);
    wl_region_destroy(Nowhere);
    return std::unique_ptr<TWaylandCompositor>(
        new TWaylandSurface(Widget, Listener, Display, Surface, Subsurface));
}

TWaylandSurface::TWaylandSurface(QWidget& Widget, TListener& Listener, wl_display* Display,
                                 wl_surface* Surface, wl_subsurface* Subsurface)
    : FWidget(Widget), FListener(Listener), FDisplay(Display), FSurface(Surface), FSubsurface(Subsurface)
{
    for (int Slot = 0; Slot < Slots; ++Slot)
        FMemory[Slot] = TMemory{.Slot = Slot, .Owner = this};
}

// Its proxies belong to Qt's connection: once Qt has let go of it, nothing of it may be touched. The
// surface goes first, so that the compositor reads none of its buffers after they go.
TWaylandSurface::~TWaylandSurface()
{
    const bool Connected = QtWaylandDisplay() == FDisplay;
    if (Connected) {
        if (FFrameCallback)
            wl_callback_destroy(FFrameCallback);
        for (struct wp_presentation_feedback* Feedback : FFeedback)
            wp_presentation_feedback_destroy(Feedback);
        wl_subsurface_destroy(FSubsurface);
        wl_surface_destroy(FSurface);
    }
    for (TMemory& Memory : FMemory) {
        if (!Connected)
            Memory.Buffer = nullptr, Memory.Pool = nullptr;
        Free(Memory);
    }
    if (Connected)
        wl_display_flush(FDisplay);
}

void TWaylandSurface::Free(TMemory& Memory)
{
    if (Memory.Buffer)
        wl_buffer_destroy(Memory.Buffer);
    if (Memory.Pool)
        wl_shm_pool_destroy(Memory.Pool);
    if (Memory.Address)
        munmap(Memory.Address, Memory.Bytes);
    if (Memory.File >= 0)
        close(Memory.File);
    Memory = TMemory{.Slot = Memory.Slot, .Owner = this};
}

// Where the widget lies in its window's surface: where Qt draws the window's frame itself, the surface
// holds the frame too. A new place holds from the window's next commit on.
void TWaylandSurface::FollowWidget()
{
    const QMargins Frame = FWidget.window()->windowHandle()->frameMargins();
    const QPoint Position = FWidget.mapTo(FWidget.window(), QPoint(0, 0)) + QPoint(Frame.left(), Frame.top());
    if (FPosition == Position)
        return;
    wl_subsurface_set_position(FSubsurface, Position.x(), Position.y());
    FPosition = Position;
}

// The pages come as they are first drawn into, not all at once: a new size costs what is painted.
bool TWaylandSurface::Grow(TMemory& Memory, size_t Bytes)
{
    if (Memory.File < 0) {
        Memory.File = memfd_create("closed-curve-frame", MFD_CLOEXEC);
        if (Memory.File < 0)
            return false;
    }
    if (ftruncate(Memory.File, off_t(Bytes)) != 0)
        return false;
    void* Address = Memory.Address ? mremap(Memory.Address, Memory.Bytes, Bytes, MREMAP_MAYMOVE)
                                   : mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Memory.File, 0);
    if (Address == MAP_FAILED)
        return false;
    Memory.Address = Address;
    Memory.Bytes = Bytes;
    if (Memory.Pool)
        wl_shm_pool_resize(Memory.Pool, int32_t(Bytes));
    else
        Memory.Pool = wl_shm_create_pool(GlobalsOf(FDisplay).Shm, Memory.File, int32_t(Bytes));
    return true;
}

QImage TWaylandSurface::Buffer(int Slot, QSize Size)
{
    VERIFY(Slot >= 0 && Slot < Slots);
    TMemory& Memory = FMemory[Slot];
    if (Memory.Buffer) {
        wl_buffer_destroy(Memory.Buffer);
        Memory.Buffer = nullptr;
    }
    const int64_t Stride = int64_t{Size.width()} * 4;
    const int64_t Bytes = Stride * Size.height();
    if (Size.isEmpty() || Bytes > INT32_MAX)
        return {};
    if (size_t(Bytes) > Memory.Bytes && !Grow(Memory, size_t(Bytes))) {
        Free(Memory);
        return {};
    }
    Memory.Buffer = wl_shm_pool_create_buffer(Memory.Pool, 0, Size.width(), Size.height(), int32_t(Stride),
                                              WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(Memory.Buffer, &TWaylandListeners::Buffer, &Memory);
    return QImage(static_cast<uchar*>(Memory.Address), Size.width(), Size.height(), int(Stride),
                  QImage::Format_RGB32);
}

void TWaylandSurface::Attach(int Slot, const QRegion& Damage)
{
    VERIFY(Slot >= 0 && Slot < Slots && FMemory[Slot].Buffer);
    FollowWidget();
    if (std::exchange(FSynchronised, false))
        wl_subsurface_set_desync(FSubsurface);
    wl_surface_attach(FSurface, FMemory[Slot].Buffer, 0, 0);
    const bool BufferDamage =
        wl_proxy_get_version(reinterpret_cast<wl_proxy*>(FSurface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    for (const QRect& Rect : Damage) {
        if (BufferDamage)
            wl_surface_damage_buffer(FSurface, Rect.x(), Rect.y(), Rect.width(), Rect.height());
        else
            wl_surface_damage(FSurface, Rect.x(), Rect.y(), Rect.width(), Rect.height());
    }
}

void TWaylandSurface::AskFrame()
{
    if (FFrameCallback)
        return;
    FFrameCallback = wl_surface_frame(FSurface);
    wl_callback_add_listener(FFrameCallback, &TWaylandListeners::Frame, this);
}

// A compositor on another clock tells nothing of use: its feedback is not asked for, and counts as
// discarded at once.
void TWaylandSurface::AskPresentation()
{
    const TGlobals& Globals = GlobalsOf(FDisplay);
    if (!Globals.Presentation || !Globals.SteadyClock) {
        FListener.Discarded();
        return;
    }
    struct wp_presentation_feedback* Feedback = wp_presentation_feedback(Globals.Presentation, FSurface);
    wp_presentation_feedback_add_listener(Feedback, &TWaylandListeners::Feedback, this);
    FFeedback.push_back(Feedback);
}

void TWaylandSurface::Commit()
{
    wl_surface_commit(FSurface);
    wl_display_flush(FDisplay);
}

// Synchronised with the window for the while: the unmapping waits in the compositor for the window's
// commit, so that no frame shows the window's old picture where the surface was.
void TWaylandSurface::Unmap()
{
    if (!FSynchronised)
        wl_subsurface_set_sync(FSubsurface);
    FSynchronised = true;
    wl_surface_attach(FSurface, nullptr, 0, 0);
    wl_surface_commit(FSurface);
    wl_display_flush(FDisplay);
}
