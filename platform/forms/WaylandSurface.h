#pragma once
// Inside the layer only: a widget's own surface on a Wayland compositor, a sub-surface of its window's
// surface lying over the widget, with two shared-memory buffers of its own. Qt's buffers for the window
// are copied whole before every paint; here a frame is drawn into a buffer the compositor has let go
// of, only where that buffer's picture differs from the frame, so that a paint costs what changed,
// whatever the widget's size.

#include "platform/drawing/DisplayList.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_subsurface;
struct wl_surface;
struct wp_presentation_feedback;

class TWaylandSurface
{
public:
    struct TEvents
    {
        // The compositor has shown the last frame: a frame committed now makes its next one.
        std::function<void()> FrameShown;
        // A buffer came free after Show found none.
        std::function<void()> BufferFree;
        // When the compositor put a frame on the screen, where it tells (on the steady clock), and the
        // output's refresh period then, zero where it does not know it.
        std::function<void(std::chrono::steady_clock::time_point, std::chrono::nanoseconds)> Presented;
    };

    // None where the widget's window is no Wayland surface or the compositor lacks sub-surfaces.
    static std::unique_ptr<TWaylandSurface> Over(QWidget& Widget, TEvents Events);
    ~TWaylandSurface();
    TWaylandSurface(const TWaylandSurface&) = delete;
    TWaylandSurface& operator=(const TWaylandSurface&) = delete;

    // Shows Frame from the compositor's next frame on. False while no buffer is free; then nothing
    // was drawn.
    bool Show(TDisplayList Frame);
    // Whether a buffer is free for a frame; where none is, the BufferFree event follows when one is.
    bool ReadyForFrame();
    // Whether a frame of this size has been shown and is still up.
    bool Shows(QSize Size) const;
    // The compositor has been sent a frame and has not shown it yet.
    bool FramePending() const { return FFrameCallback != nullptr; }
    // Buffers of this size could not be made: the widget's picture has to go another way.
    bool Failed() const { return FFailed; }

private:
    struct TBuffer
    {
        wl_buffer* Buffer = nullptr;
        void* Memory = nullptr;
        size_t Bytes = 0;
        QImage Image;
        bool Busy = false; // the compositor may read it
        std::optional<TDisplayList> Picture;
        TWaylandSurface* Owner = nullptr;
    };

    TWaylandSurface(QWidget& Widget, TEvents Events, wl_display* Display, wl_surface* Surface,
                    wl_subsurface* Subsurface);
    void FollowWidget();
    bool Allocate(QSize Size);
    void FreeBuffers();
    void Unmap();
    TBuffer* FreeBuffer();
    void Commit(TBuffer& Buffer, const QRegion& Damage);

    friend struct TWaylandListeners;

    QWidget& FWidget;
    TEvents FEvents;
    wl_display* FDisplay;
    wl_surface* FSurface;
    wl_subsurface* FSubsurface;
    std::optional<QPoint> FPosition;
    QSize FSize;
    std::array<TBuffer, 2> FBuffers;
    TBuffer* FOnScreen = nullptr;
    wl_callback* FFrameCallback = nullptr;
    std::vector<struct wp_presentation_feedback*> FFeedback;
    bool FWantsBuffer = false;
    bool FFailed = false;
};
