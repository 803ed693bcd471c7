#include "platform/forms/WaylandBufferRing.h"

#include "platform/Types.h"
#include "platform/forms/WaylandCompositor.h"

#include <QPainter>
#include <algorithm>
#include <cstddef>
#include <utility>

using TPainted = TWaylandFrameScheduler::TPainted;

namespace {

// wlroots (under sway, for one) repaints the bounding box of a frame's damage once it holds more than
// 20 rectangles: told of a curve across a 3840 x 2160 panel in a few dozen, headless sway repainted its
// whole output each frame, and showed a frame every second refresh. Told in a dozen, it keeps up.
constexpr int Bands = 6;
constexpr size_t RunsPerBand = 2;
constexpr int RowGrid = 32;

} // namespace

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

// The part of Damage within rows Top to Bottom (exclusive) as at most RunsPerBand runs across them, the
// narrowest gaps closed first; Reach takes the rows that part reaches, widened to the row grid.
void TWaylandBufferRing::GatherRuns(const QRegion& Damage, int Top, int Bottom, std::pair<int, int>& Reach)
{
    FRuns.clear();
    Reach = {Bottom, Top};
    for (const QRect& Rect : Damage)
        if (Rect.top() < Bottom && Rect.bottom() >= Top) {
            FRuns.emplace_back(Rect.left(), Rect.right() + 1);
            Reach.first = std::min(Reach.first, std::max(Top, Rect.top() / RowGrid * RowGrid));
            Reach.second =
                std::max(Reach.second, std::min(Bottom, (Rect.bottom() + RowGrid) / RowGrid * RowGrid));
        }
    std::sort(FRuns.begin(), FRuns.end());
    size_t Kept = 0;
    for (const auto& Run : FRuns)
        if (Kept > 0 && Run.first <= FRuns[Kept - 1].second)
            FRuns[Kept - 1].second = std::max(FRuns[Kept - 1].second, Run.second);
        else
            FRuns[Kept++] = Run;
    FRuns.resize(Kept);
    while (FRuns.size() > RunsPerBand) {
        size_t Narrowest = 1;
        for (size_t I = 2; I < FRuns.size(); ++I)
            if (FRuns[I].first - FRuns[I - 1].second < FRuns[Narrowest].first - FRuns[Narrowest - 1].second)
                Narrowest = I;
        FRuns[Narrowest - 1].second = FRuns[Narrowest].second;
        FRuns.erase(FRuns.begin() + std::ptrdiff_t(Narrowest));
    }
}

// A change of many rectangles goes to the compositor as at most a dozen: bands of the surface's height,
// the same from frame to frame (the compositor adds up the damage of frames in a row), each band's part
// of the change gathered into at most two runs across it, over the rows of the band it reaches on a
// grid of RowGrid rows (a curve along the panel's edge fills a band's width, not its height).
const QRegion& TWaylandBufferRing::Told(const QRegion& Damage, QSize Size)
{
    FTold = Damage;
    if (size_t(Damage.rectCount()) <= Bands * RunsPerBand)
        return FTold;
    std::array<QRect, Bands * RunsPerBand> Rects;
    int Count = 0;
    for (int Band = 0; Band < Bands; ++Band) {
        std::pair<int, int> Reach;
        GatherRuns(Damage, Size.height() * Band / Bands, Size.height() * (Band + 1) / Bands, Reach);
        for (const auto& [Left, Right] : FRuns)
            Rects[size_t(Count++)] = QRect(Left, Reach.first, Right - Left, Reach.second - Reach.first);
    }
    // Band by band, each band's runs left to right and apart: the order a region keeps its rectangles in.
    FTold.setRects(Rects.data(), Count);
    return FTold;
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
    FCompositor.Attach(Index, Told(Damage, Size));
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
