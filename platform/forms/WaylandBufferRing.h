#pragma once
// Inside the layer only: the shared-memory buffers of a widget's own Wayland surface. A frame is drawn
// into a buffer the compositor has let go of, only where that buffer's own picture differs from the
// frame, so that a paint costs what changed, whatever the widget's size. A buffer the compositor holds
// is kept as it is until it lets go; buffers are made when none is free, and take a new size in the
// memory they have.

#include "platform/drawing/DisplayList.h"
#include "platform/forms/WaylandCompositor.h"
#include "platform/forms/WaylandFrameScheduler.h"

#include <QImage>
#include <QRegion>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TWaylandBufferRing
{
public:
    explicit TWaylandBufferRing(TWaylandCompositor& Compositor) : FCompositor(Compositor) {}

    // Draws Frame into a free buffer and attaches it, with where it differs from what the surface shows;
    // Frame keeps the storage of that buffer's earlier picture.
    TWaylandFrameScheduler::TPainted Show(TDisplayList& Frame);
    void Released(int Slot);
    // The surface shows nothing from the window's next commit on; the buffers wait to be let go.
    void Hide();
    // Whether the surface shows a picture of this size.
    bool Shows(QSize Size) const;
    bool ShowsAnything() const { return FOnScreen >= 0; }

private:
    struct TSlot
    {
        QImage Image; // null until the slot has a buffer
        TDisplayList Picture{QSize()};
        bool Painted = false;
        bool Busy = false; // the compositor may read it
        uint64_t Age = 0;  // when it was last attached
    };
    static constexpr int Slots = TWaylandCompositor::Slots;

    int FreeSlot(QSize Size) const;
    const QRegion& Told(const QRegion& Damage, QSize Size);
    void GatherRuns(const QRegion& Damage, int Top, int Bottom, std::pair<int, int>& Reach);
    bool Fits(const TSlot& Slot, QSize Size) const
    {
        return !Slot.Image.isNull() && Slot.Image.size() == Size;
    }

    TWaylandCompositor& FCompositor;
    std::array<TSlot, Slots> FSlots;
    int FOnScreen = -1;
    uint64_t FAttached = 0;
    // What the compositor is told of a change, and the runs of a band, kept from frame to frame.
    QRegion FTold;
    std::vector<std::pair<int, int>> FRuns;
};
