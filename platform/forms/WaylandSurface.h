#pragma once
// Inside the layer only: a widget's own surface on a Wayland compositor, a sub-surface of its window's
// surface lying over the widget, with shared-memory buffers of its own. Qt's buffers for the window are
// copied whole before every paint; these are drawn into only where their pictures differ from the new
// one (TWaylandBufferRing).

#include "platform/forms/WaylandCompositor.h"

#include <QPoint>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_shm_pool;
struct wl_subsurface;
struct wl_surface;
struct wp_presentation_feedback;

class TWaylandSurface final : public TWaylandCompositor
{
public:
    // None where the widget's window is no Wayland surface or the compositor lacks sub-surfaces.
    static std::unique_ptr<TWaylandCompositor> Over(QWidget& Widget, TListener& Listener);
    ~TWaylandSurface() override;
    TWaylandSurface(const TWaylandSurface&) = delete;
    TWaylandSurface& operator=(const TWaylandSurface&) = delete;

    QImage Buffer(int Slot, QSize Size) override;
    void Attach(int Slot, const QRegion& Damage) override;
    void AskFrame() override;
    void AskPresentation() override;
    void Commit() override;
    void Unmap() override;

private:
    // One slot's memory, which keeps its pages from one size to the next and grows when a size needs more.
    struct TMemory
    {
        int File = -1;
        void* Address = nullptr;
        size_t Bytes = 0;
        wl_shm_pool* Pool = nullptr;
        wl_buffer* Buffer = nullptr;
        int Slot = 0;
        TWaylandSurface* Owner = nullptr;
    };
    TWaylandSurface(QWidget& Widget, TListener& Listener, wl_display* Display, wl_surface* Surface,
                    wl_subsurface* Subsurface);
    void FollowWidget();
    bool Grow(TMemory& Memory, size_t Bytes);
    void Free(TMemory& Memory);

    friend struct TWaylandListeners;

    QWidget& FWidget;
    TListener& FListener;
    wl_display* FDisplay;
    wl_surface* FSurface;
    wl_subsurface* FSubsurface;
    std::optional<QPoint> FPosition;
    std::array<TMemory, Slots> FMemory;
    wl_callback* FFrameCallback = nullptr;
    // Its commits wait for the window's (after an unmapping), rather than show whenever they are ready.
    bool FSynchronised = false;
    std::vector<struct wp_presentation_feedback*> FFeedback;
};
