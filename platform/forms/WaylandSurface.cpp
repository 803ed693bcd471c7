#include "platform/forms/WaylandSurface.h"

#include "platform/forms/WaylandGlobals.h"
#include "presentation-time-client-protocol.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>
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
        auto& Buffer = *static_cast<TWaylandSurface::TBuffer*>(Data);
        Buffer.Busy = false;
        TWaylandSurface& Surface = *Buffer.Owner;
        if (Surface.FWantsBuffer) {
            Surface.FWantsBuffer = false;
            Surface.FEvents.BufferFree();
        }
    }

    static void FrameDone(void* Data, wl_callback* Callback, uint32_t)
    {
        auto& Surface = *static_cast<TWaylandSurface*>(Data);
        wl_callback_destroy(Callback);
        Surface.FFrameCallback = nullptr;
        Surface.FEvents.FrameShown();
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
        Surface.FEvents.Presented(
            std::chrono::steady_clock::time_point(Seconds + std::chrono::nanoseconds(Nanoseconds)),
            std::chrono::nanoseconds(Refresh));
    }

    static void Discarded(void* Data, struct wp_presentation_feedback* Feedback)
    {
        Forget(*static_cast<TWaylandSurface*>(Data), Feedback);
    }

    static constexpr wl_buffer_listener Buffer{Released};
    static constexpr wl_callback_listener Frame{FrameDone};
    static constexpr wp_presentation_feedback_listener Feedback{SyncOutput, Presented, Discarded};
};

std::unique_ptr<TWaylandSurface> TWaylandSurface::Over(QWidget& Widget, TEvents Events)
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
    return std::unique_ptr<TWaylandSurface>(
        new TWaylandSurface(Widget, std::move(Events), Display, Surface, Subsurface));
}

TWaylandSurface::TWaylandSurface(QWidget& Widget, TEvents Events, wl_display* Display, wl_surface* Surface,
                                 wl_subsurface* Subsurface)
    : FWidget(Widget), FEvents(std::move(Events)), FDisplay(Display), FSurface(Surface),
      FSubsurface(Subsurface)
{
    for (TBuffer& Buffer : FBuffers)
        Buffer.Owner = this;
}

// Its proxies belong to Qt's connection: once Qt has let go of it, nothing of it may be touched.
TWaylandSurface::~TWaylandSurface()
{
    if (QtWaylandDisplay() != FDisplay)
        return;
    if (FFrameCallback)
        wl_callback_destroy(FFrameCallback);
    for (struct wp_presentation_feedback* Feedback : FFeedback)
        wp_presentation_feedback_destroy(Feedback);
    FreeBuffers();
    wl_subsurface_destroy(FSubsurface);
    wl_surface_destroy(FSurface);
    wl_display_flush(FDisplay);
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

bool TWaylandSurface::Allocate(QSize Size)
{
    FreeBuffers();
    FSize = Size;
    const int64_t Stride = int64_t{Size.width()} * 4;
    const int64_t Bytes = Stride * Size.height();
    if (Bytes > INT32_MAX)
        return false;
    for (TBuffer& Buffer : FBuffers) {
        const int File = memfd_create("closed-curve-frame", MFD_CLOEXEC);
        if (File < 0)
            return false;
        void* Memory = ftruncate(File, Bytes) == 0 ? mmap(nullptr, size_t(Bytes), PROT_READ | PROT_WRITE,
                                                          MAP_SHARED | MAP_POPULATE, File, 0)
                                                   : MAP_FAILED;
        if (Memory == MAP_FAILED) {
            close(File);
            return false;
        }
        wl_shm_pool* Pool = wl_shm_create_pool(GlobalsOf(FDisplay).Shm, File, int32_t(Bytes));
        Buffer.Buffer = wl_shm_pool_create_buffer(Pool, 0, Size.width(), Size.height(), int32_t(Stride),
                                                  WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(Pool);
        close(File);
        wl_buffer_add_listener(Buffer.Buffer, &TWaylandListeners::Buffer, &Buffer);
        Buffer.Memory = Memory;
        Buffer.Bytes = size_t(Bytes);
        Buffer.Image = QImage(static_cast<uchar*>(Memory), Size.width(), Size.height(), int(Stride),
                              QImage::Format_RGB32);
    }
    return true;
}

// A buffer the compositor still reads keeps what it holds: its memory is only unmapped, never changed.
void TWaylandSurface::FreeBuffers()
{
    for (TBuffer& Buffer : FBuffers) {
        if (Buffer.Buffer)
            wl_buffer_destroy(Buffer.Buffer);
        Buffer.Image = QImage();
        if (Buffer.Memory)
            munmap(Buffer.Memory, Buffer.Bytes);
        Buffer = TBuffer();
        Buffer.Owner = this;
    }
    FOnScreen = nullptr;
    FSize = QSize();
}

void TWaylandSurface::Unmap()
{
    FreeBuffers();
    wl_surface_attach(FSurface, nullptr, 0, 0);
    wl_surface_commit(FSurface);
    wl_display_flush(FDisplay);
}

// The one on the screen first, where the compositor has let go of it: it differs least from a new frame.
TWaylandSurface::TBuffer* TWaylandSurface::FreeBuffer()
{
    if (FOnScreen && !FOnScreen->Busy)
        return FOnScreen;
    for (TBuffer& Buffer : FBuffers)
        if (Buffer.Buffer && !Buffer.Busy)
            return &Buffer;
    return nullptr;
}

bool TWaylandSurface::ReadyForFrame()
{
    if (FSize.isEmpty() || FreeBuffer())
        return true;
    FWantsBuffer = true;
    return false;
}

bool TWaylandSurface::Shows(QSize Size) const
{
    return FOnScreen && FSize == Size;
}

bool TWaylandSurface::Show(TDisplayList Frame)
{
    FollowWidget();
    const QSize Size = Frame.Surface();
    if (Size.isEmpty()) {
        if (FOnScreen)
            Unmap();
        return true;
    }
    if (Size != FSize && !Allocate(Size)) {
        FreeBuffers();
        FFailed = true;
        return false;
    }
    TBuffer* Buffer = FreeBuffer();
    if (!Buffer) {
        FWantsBuffer = true;
        return false;
    }
    const QRegion Whole(0, 0, Size.width(), Size.height());
    const QRegion Damage = FOnScreen ? Frame.ChangedSince(*FOnScreen->Picture) : Whole;
    if (Damage.isEmpty())
        return true;
    const QRegion Stale = Buffer->Picture ? Frame.ChangedSince(*Buffer->Picture) : Whole;
    if (!Stale.isEmpty()) {
        QPainter Painter(&Buffer->Image);
        Painter.setClipRegion(Stale);
        Frame.Draw(Painter);
    }
    Buffer->Picture = std::move(Frame);
    Commit(*Buffer, Damage);
    return true;
}

void TWaylandSurface::Commit(TBuffer& Buffer, const QRegion& Damage)
{
    wl_surface_attach(FSurface, Buffer.Buffer, 0, 0);
    const bool BufferDamage =
        wl_proxy_get_version(reinterpret_cast<wl_proxy*>(FSurface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    for (const QRect& Rect : Damage) {
        if (BufferDamage)
            wl_surface_damage_buffer(FSurface, Rect.x(), Rect.y(), Rect.width(), Rect.height());
        else
            wl_surface_damage(FSurface, Rect.x(), Rect.y(), Rect.width(), Rect.height());
    }
    if (!FFrameCallback) {
        FFrameCallback = wl_surface_frame(FSurface);
        wl_callback_add_listener(FFrameCallback, &TWaylandListeners::Frame, this);
    }
    const TGlobals& Globals = GlobalsOf(FDisplay);
    if (Globals.Presentation && Globals.SteadyClock) {
        struct wp_presentation_feedback* Feedback = wp_presentation_feedback(Globals.Presentation, FSurface);
        wp_presentation_feedback_add_listener(Feedback, &TWaylandListeners::Feedback, this);
        FFeedback.push_back(Feedback);
    }
    wl_surface_commit(FSurface);
    wl_display_flush(FDisplay);
    Buffer.Busy = true;
    FOnScreen = &Buffer;
}
