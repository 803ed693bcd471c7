/*
 * Two Wayland clients, each with a connection of its own: one copies a region of an output into
 * shared memory, the other moves and clicks a virtual pointer. The listener callbacks only note
 * what arrived in the client's TState, and the calling methods dispatch events or make round trips
 * until what they need is there. Connect has to succeed before the other requests are made. The
 * destructors release the protocol objects before closing the connection they belong to.
 */
#include "WaylandScreen.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

bool Is(const char* Interface, const wl_interface& Candidate)
{
    return std::strcmp(Interface, Candidate.name) == 0;
}

template <typename T>
T* Bind(wl_registry* Registry, uint32_t Name, const wl_interface& Interface, uint32_t Version)
{
    return static_cast<T*>(wl_registry_bind(Registry, Name, &Interface, Version));
}

// Sends what is queued, waiting while the socket is full.
bool FlushAll(wl_display* Display)
{
    while (wl_display_flush(Display) < 0) {
        // EAGAIN only means that the socket is full; any other error ends the attempt.
        if (errno != EAGAIN)
            return false;
        pollfd Wait{wl_display_get_fd(Display), POLLOUT, 0};
        // The result can be ignored: after writability or 100 ms the loop flushes again, and a
        // broken connection shows there.
        poll(&Wait, 1, 100);
    }
    return true;
}

} // namespace

// Its address is handed to libwayland as listener data, so it lives on the heap and stays in place
// as long as its owner.
struct TScreenCopy::TState
{
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_shm* Shm = nullptr;
    wl_output* Output = nullptr;
    zwlr_screencopy_manager_v1* Manager = nullptr;
    uint32_t ManagerVersion = 0;

    // The buffer frames are copied into, kept while frames keep their size.
    wl_buffer* Buffer = nullptr;
    // MAP_FAILED marks "no mapping", since that is what mmap returns on failure, not null.
    void* Memory = MAP_FAILED;
    size_t Size = 0;
    uint32_t Format = 0, Width = 0, Height = 0, Stride = 0;

    // The frame under way.
    bool Described = false, Done = false, Ready = false, Failed = false;
    // What the compositor asks for in the current frame, kept apart from the description of the
    // existing buffer so that MakeBuffer can compare the two.
    uint32_t OfferedFormat = 0, OfferedWidth = 0, OfferedHeight = 0, OfferedStride = 0;
    uint32_t Flags = 0;
    double Time = 0;
    int Failures = 0;

    // Can be called repeatedly: the fields return to their empty state, and Size is cleared only
    // after munmap has used it.
    void DropBuffer()
    {
        if (Buffer)
            wl_buffer_destroy(Buffer);
        if (Memory != MAP_FAILED)
            munmap(Memory, Size);
        Buffer = nullptr;
        Memory = MAP_FAILED;
        Size = 0;
    }

    bool MakeBuffer()
    {
        // The usual case for repeated captures of one region: the same description keeps buffer
        // and mapping, and no memory is allocated.
        if (Buffer && Format == OfferedFormat && Width == OfferedWidth && Height == OfferedHeight &&
            Stride == OfferedStride)
            return true;
        DropBuffer();
        Format = OfferedFormat, Width = OfferedWidth, Height = OfferedHeight, Stride = OfferedStride;
        // Stride is in bytes a row: 400 x 300 pixels with a stride of 1600 take 480000 bytes.
        Size = size_t(Stride) * Height;
        // Anonymous memory with a descriptor, which is what lets the compositor map the same
        // pages.
        const int Fd = memfd_create("closed-curve-bench-frame", MFD_CLOEXEC);
        if (Fd < 0)
            return false;
        if (ftruncate(Fd, off_t(Size)) != 0) {
            close(Fd);
            return false;
        }
        // The mapping must be shared, or the pixels the compositor writes would not show up here.
        Memory = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
        wl_shm_pool* Pool = wl_shm_create_pool(Shm, Fd, int32_t(Size));
        Buffer = wl_shm_pool_create_buffer(Pool, 0, int32_t(Width), int32_t(Height), int32_t(Stride), Format);
        // The buffer keeps the pool's memory alive on the server, so the pool object can go at
        // once.
        wl_shm_pool_destroy(Pool);
        // Neither the mapping nor the request already made needs this descriptor: libwayland sends
        // a duplicate of its own.
        close(Fd);
        return Memory != MAP_FAILED;
    }
};

namespace {

using TCopyState = TScreenCopy::TState;

// Runs once for each global announced, during the round trip in Connect. Of several outputs, the
// first one announced is kept.
void CopyGlobal(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version)
{
    auto* S = static_cast<TCopyState*>(Data);
    if (Is(Interface, wl_shm_interface))
        S->Shm = Bind<wl_shm>(Registry, Name, wl_shm_interface, 1);
    else if (Is(Interface, wl_output_interface) && !S->Output)
        S->Output = Bind<wl_output>(Registry, Name, wl_output_interface, 1);
    else if (Is(Interface, zwlr_screencopy_manager_v1_interface)) {
        // Binding above the announced version is a protocol error, and the listener below handles
        // events up to version 3. Capture needs the chosen version to know which event ends the
        // buffer offers.
        S->ManagerVersion = std::min(Version, 3u);
        S->Manager = Bind<zwlr_screencopy_manager_v1>(Registry, Name, zwlr_screencopy_manager_v1_interface,
                                                      S->ManagerVersion);
    }
}

// Does nothing, but has to exist: libwayland aborts when an event arrives for an empty listener
// slot.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener CopyRegistryListener{CopyGlobal, GlobalRemove};

void FrameBuffer(void* Data, zwlr_screencopy_frame_v1*, uint32_t Format, uint32_t Width, uint32_t Height,
                 uint32_t Stride)
{
    auto* S = static_cast<TCopyState*>(Data);
    S->Described = true;
    S->OfferedFormat = Format, S->OfferedWidth = Width, S->OfferedHeight = Height, S->OfferedStride = Stride;
}

void FrameFlags(void* Data, zwlr_screencopy_frame_v1*, uint32_t Flags)
{
    static_cast<TCopyState*>(Data)->Flags = Flags;
}

void FrameReady(void* Data, zwlr_screencopy_frame_v1*, uint32_t SecondsHigh, uint32_t SecondsLow,
                uint32_t Nanoseconds)
{
    auto* S = static_cast<TCopyState*>(Data);
    S->Ready = true;
    // The seconds arrive as two 32-bit halves: high 1 and low 0 mean 4294967296 seconds. The
    // widening cast has to come before the shift.
    S->Time = double((uint64_t(SecondsHigh) << 32) | SecondsLow) + double(Nanoseconds) * 1e-9;
}

void FrameFailed(void* Data, zwlr_screencopy_frame_v1*)
{
    static_cast<TCopyState*>(Data)->Failed = true;
}

// Damage and dmabuf offers are not used, since frames are copied whole into shared memory.
void FrameDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void FrameDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}

void FrameBufferDone(void* Data, zwlr_screencopy_frame_v1*)
{
    static_cast<TCopyState*>(Data)->Done = true;
}

const zwlr_screencopy_frame_v1_listener FrameListener{.buffer = FrameBuffer,
                                                      .flags = FrameFlags,
                                                      .ready = FrameReady,
                                                      .failed = FrameFailed,
                                                      .damage = FrameDamage,
                                                      .linux_dmabuf = FrameDmabuf,
                                                      .buffer_done = FrameBufferDone};

} // namespace

TScreenCopy::TScreenCopy() : S(std::make_unique<TState>()) {}

TScreenCopy::~TScreenCopy()
{
    // Without a connection none of the other objects was ever created.
    if (!S->Display)
        return;
    S->DropBuffer();
    if (S->Manager)
        zwlr_screencopy_manager_v1_destroy(S->Manager);
    if (S->Output)
        wl_output_destroy(S->Output);
    if (S->Shm)
        wl_shm_destroy(S->Shm);
    if (S->Registry)
        wl_registry_destroy(S->Registry);
    wl_display_disconnect(S->Display);
}

bool TScreenCopy::Connect(const std::string& Display)
{
    S->Display = wl_display_connect(Display.c_str());
    if (!S->Display)
        return false;
    S->Registry = wl_display_get_registry(S->Display);
    // The listener has to be in place before the round trip, which is when the globals are
    // delivered.
    wl_registry_add_listener(S->Registry, &CopyRegistryListener, S.get());
    // Returns once the server has answered everything sent before, so the initial list of globals
    // is complete.
    wl_display_roundtrip(S->Display);
    return S->Shm && S->Output && S->Manager;
}

// Goes through one frame in two waits: first for the description of the buffer, then, after the
// copy request, for the pixels. A lost connection or a failed event ends either wait, and each
// unsuccessful capture adds one to Failures.
bool TScreenCopy::Capture(const TArea& Area, TFrameView& View)
{
    // The 0 leaves the cursor out of the copied image.
    zwlr_screencopy_frame_v1* Frame = zwlr_screencopy_manager_v1_capture_output_region(
        S->Manager, 0, S->Output, Area.X, Area.Y, Area.Width, Area.Height);
    zwlr_screencopy_frame_v1_add_listener(Frame, &FrameListener, S.get());
    // Clears what the previous frame left behind. Events are delivered only by the dispatch below,
    // so none for this frame can be wiped out here.
    S->Described = S->Done = S->Ready = S->Failed = false;
    S->Flags = 0;
    bool Ok = true;
    // From version 3 on, buffer_done ends the list of buffer kinds; before it, the shm buffer is all.
    while (Ok && !S->Failed && !(S->Described && (S->ManagerVersion < 3 || S->Done)))
        Ok = wl_display_dispatch(S->Display) >= 0;
    // All four have 8 bits a channel and 4 bytes a pixel, and differ only in the order of red and
    // blue and in whether the fourth byte is alpha.
    const bool Known =
        S->OfferedFormat == WL_SHM_FORMAT_XRGB8888 || S->OfferedFormat == WL_SHM_FORMAT_ARGB8888 ||
        S->OfferedFormat == WL_SHM_FORMAT_XBGR8888 || S->OfferedFormat == WL_SHM_FORMAT_ABGR8888;
    // The order matters: a buffer is made only once the offer has arrived and its format is known
    // to be one the view can describe.
    Ok = Ok && !S->Failed && Known && S->MakeBuffer();
    if (Ok) {
        zwlr_screencopy_frame_v1_copy(Frame, S->Buffer);
        // The compositor may still be writing until the ready event, so the memory is not handed
        // out earlier.
        while (Ok && !S->Ready && !S->Failed)
            Ok = wl_display_dispatch(S->Display) >= 0;
        Ok = Ok && S->Ready;
    }
    // A frame object serves one capture and goes on success and failure alike; the buffer stays
    // for the next one.
    zwlr_screencopy_frame_v1_destroy(Frame);
    if (!Ok) {
        ++S->Failures;
        return false;
    }
    View.Time = S->Time;
    View.Width = int(S->Width);
    View.Height = int(S->Height);
    // The view borrows the mapping: the next capture overwrites these pixels or unmaps them, and
    // destroying the TScreenCopy unmaps them too. A caller that wants to keep a frame has to copy
    // it first.
    View.Bytes = static_cast<const unsigned char*>(S->Memory);
    View.Stride = S->Stride;
    View.YInverted = S->Flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    // The format names describe a little-endian word: XRGB8888 lies in memory as blue, green, red,
    // while the two BGR formats start with red.
    View.SwapRedBlue = S->Format == WL_SHM_FORMAT_XBGR8888 || S->Format == WL_SHM_FORMAT_ABGR8888;
    return true;
}

int TScreenCopy::Failures() const
{
    return S->Failures;
}

struct TVirtualPointer::TState
{
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_seat* Seat = nullptr;
    zwlr_virtual_pointer_manager_v1* Manager = nullptr;
    zwlr_virtual_pointer_v1* Pointer = nullptr;
    int Width = 0, Height = 0;

    static uint32_t Milliseconds()
    {
        timespec T;
        clock_gettime(CLOCK_MONOTONIC, &T);
        // Computed in 64 bits and then cut to the 32 the protocol carries, so the stamp wraps
        // after about 49.7 days of uptime.
        return uint32_t(uint64_t(T.tv_sec) * 1000 + uint64_t(T.tv_nsec) / 1000000);
    }
};

namespace {

using TPointerState = TVirtualPointer::TState;

void PointerGlobal(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t)
{
    auto* S = static_cast<TPointerState*>(Data);
    if (Is(Interface, wl_seat_interface) && !S->Seat)
        S->Seat = Bind<wl_seat>(Registry, Name, wl_seat_interface, 1);
    else if (Is(Interface, zwlr_virtual_pointer_manager_v1_interface))
        S->Manager = Bind<zwlr_virtual_pointer_manager_v1>(Registry, Name,
                                                           zwlr_virtual_pointer_manager_v1_interface, 1);
}

const wl_registry_listener PointerRegistryListener{PointerGlobal, GlobalRemove};

} // namespace

TVirtualPointer::TVirtualPointer() : S(std::make_unique<TState>()) {}

TVirtualPointer::~TVirtualPointer()
{
    if (!S->Display)
        return;
    // The pointer goes before the manager and the seat it was made from, and the connection goes
    // last.
    if (S->Pointer)
        zwlr_virtual_pointer_v1_destroy(S->Pointer);
    if (S->Manager)
        zwlr_virtual_pointer_manager_v1_destroy(S->Manager);
    if (S->Seat)
        wl_seat_destroy(S->Seat);
    if (S->Registry)
        wl_registry_destroy(S->Registry);
    wl_display_disconnect(S->Display);
}

bool TVirtualPointer::Connect(const std::string& Display, int OutputWidth, int OutputHeight)
{
    // Kept for MoveTo, which sends the size along with each position.
    S->Width = OutputWidth;
    S->Height = OutputHeight;
    S->Display = wl_display_connect(Display.c_str());
    if (!S->Display)
        return false;
    S->Registry = wl_display_get_registry(S->Display);
    wl_registry_add_listener(S->Registry, &PointerRegistryListener, S.get());
    wl_display_roundtrip(S->Display);
    if (!S->Seat || !S->Manager)
        return false;
    // The seat has a pointer only while a pointer device exists: this one lives as long as the benchmark.
    S->Pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(S->Manager, S->Seat);
    // Waits until the server has handled the creation, so that a refusal is already visible as a
    // display error on the next line.
    wl_display_roundtrip(S->Display);
    return wl_display_get_error(S->Display) == 0;
}

void TVirtualPointer::MoveTo(int X, int Y)
{
    // The position is sent relative to the given extent: X 1920 with a width of 3840 means the
    // middle of the output.
    zwlr_virtual_pointer_v1_motion_absolute(S->Pointer, S->Milliseconds(), uint32_t(X), uint32_t(Y),
                                            uint32_t(S->Width), uint32_t(S->Height));
    // The frame event closes the group; the compositor takes the events before it as one pointer
    // action.
    zwlr_virtual_pointer_v1_frame(S->Pointer);
    // Only sends and does not wait for an answer, so a move costs the caller no round trip.
    FlushAll(S->Display);
}

void TVirtualPointer::Button(uint32_t Code, bool Pressed)
{
    zwlr_virtual_pointer_v1_button(S->Pointer, S->Milliseconds(), Code,
                                   Pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(S->Pointer);
    // Unlike a move, a button change returns only after the compositor has processed the request.
    Sync();
}

void TVirtualPointer::Sync()
{
    // Requests are handled in order, so this also covers moves sent earlier.
    wl_display_roundtrip(S->Display);
}
