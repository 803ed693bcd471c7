#include "platform/forms/WaylandBufferRing.h"

#include "platform/Types.h"
#include "platform/forms/WaylandCompositor.h"

#include <QPainter>
#include <utility>

using TPainted = TWaylandFrameScheduler::TPainted;

// Of the free buffers, the one attached last differs least from a new frame; a buffer of another size,
// or none yet, comes after every one of the frame's size.
int TWaylandBufferRing::FreeSlot(QSize Size) const
{
    int Best = -1;
    const auto Rank = [&](const TSlot& Slot) { return Fits(Slot, Size) ? Slot.Age + 1 : 0; };
    for (int I = 0; I < Slots; ++I)
        if (!FSlots[I].Busy && (Best < 0 || Rank(FSlots[I]) > Rank(FSlots[Best])))
            Best = I;
    return Best;
}

TPainted TWaylandBufferRing::Show(TDisplayList& Frame)
{
    const QSize Size = Frame.Surface();
    const QRegion Whole(0, 0, Size.width(), Size.height());
    if (Size.isEmpty()) {
        Hide();
        return TPainted::Unchanged;
    }
    const bool SameSize = FOnScreen >= 0 && Fits(FSlots[FOnScreen], Size);
    const QRegion Damage = SameSize ? Frame.ChangedSince(FSlots[FOnScreen].Picture) : Whole;
    if (Damage.isEmpty())
        return TPainted::Unchanged;
    const int Index = FreeSlot(Size);
    if (Index < 0)
        return TPainted::NoBuffer;
    TSlot& Slot = FSlots[Index];
    if (!Fits(Slot, Size)) {
        Slot.Image = FCompositor.Buffer(Index, Size);
        Slot.Painted = false;
        if (Slot.Image.isNull())
            return TPainted::Failed;
    }
    VERIFY(Slot.Image.size() == Size && !Slot.Busy);
    // The buffer is painted only where its own picture differs, row by row; the compositor is told of
    // the coarse region, which holds that of the buffer shown.
    const QRegion Stale = Slot.Painted ? Frame.ChangesSince(Slot.Picture).Fine : Whole;
    if (!Stale.isEmpty()) {
        QPainter Painter(&Slot.Image);
        Painter.setClipRegion(Stale);
        Frame.Draw(Painter);
    }
    std::swap(Slot.Picture, Frame);
    Slot.Painted = true;
    Slot.Busy = true;
    Slot.Age = ++FAttached;
    FOnScreen = Index;
    FCompositor.Attach(Index, Damage);
    return TPainted::Attached;
}

void TWaylandBufferRing::Hide()
{
    if (FOnScreen >= 0)
        FCompositor.Unmap();
    FOnScreen = -1;
}

void TWaylandBufferRing::Released(int Slot)
{
    VERIFY(Slot >= 0 && Slot < Slots);
    FSlots[Slot].Busy = false;
}

bool TWaylandBufferRing::Shows(QSize Size) const
{
    return FOnScreen >= 0 && Fits(FSlots[FOnScreen], Size);
}
