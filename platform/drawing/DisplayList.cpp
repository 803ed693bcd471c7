#include "platform/drawing/DisplayList.h"

#include "platform/Types.h"
#include "platform/drawing/Stroke.h"
#include "platform/drawing/StrokeDamage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// About what painting costs in the time the band of a curve of the window's own size takes to work out.
constexpr qint64 MostBoxPixels = qint64(1) << 17;
// And about what reading a stroke's pixels along every row of its box costs in that time.
constexpr qint64 MostScannedPixels = qint64(1) << 17;

qint64 Area(const QRect& R)
{
    return qint64(R.width()) * R.height();
}

// A pen that is no number reaches the whole surface: no band to find the pixels in.
bool CoverageFound(const TDrawingCall& Stroke)
{
    return std::isfinite(StrokeReach(Stroke.PenWidth));
}

} // namespace

void TDisplayList::Reset(QSize Surface)
{
    FSurface = Surface;
    FCount = 0;
}

TDrawingCall& TDisplayList::NextSlot(TDrawingCall::TKind Kind)
{
    if (Kind == TDrawingCall::Clear)
        FCount = 0;
    if (FCount == FCalls.size()) {
        FCalls.emplace_back();
        FBands.emplace_back();
        FBandOf.push_back(false);
        FCoverages.emplace_back();
        FCoverageOf.push_back(false);
    }
    FBandOf[FCount] = false;
    FCoverageOf[FCount] = false;
    return FCalls[FCount++];
}

// A slot that held a stroke may take a fill next: the figures it gives up wait among the spares, memory
// and all, for the next stroke.
void TDisplayList::SetFigures(TDrawingCall& Slot, std::span<const TFigure> Figures)
{
    while (Slot.Figures.size() > Figures.size()) {
        FSpareFigures.push_back(std::move(Slot.Figures.back()));
        Slot.Figures.pop_back();
    }
    while (Slot.Figures.size() < Figures.size()) {
        if (FSpareFigures.empty()) {
            Slot.Figures.emplace_back();
            continue;
        }
        Slot.Figures.push_back(std::move(FSpareFigures.back()));
        FSpareFigures.pop_back();
    }
    for (size_t I = 0; I < Figures.size(); ++I)
        Slot.Figures[I].assign(Figures[I].begin(), Figures[I].end());
}

// Assigned field by field, so that the slot's figures keep their memory.
void TDisplayList::Add(const TDrawingCall& Call)
{
    TDrawingCall& Slot = NextSlot(Call.Kind);
    Slot.Kind = Call.Kind;
    Slot.Color = Call.Color;
    Slot.X = Call.X;
    Slot.Y = Call.Y;
    Slot.Width = Call.Width;
    Slot.Height = Call.Height;
    Slot.PenWidth = Call.PenWidth;
    SetFigures(Slot, Call.Figures);
}

void TDisplayList::AddStroke(ARGB Color, float PenWidth, std::span<const TFigure> Figures)
{
    TDrawingCall& Slot = NextSlot(TDrawingCall::Stroke);
    Slot.Kind = TDrawingCall::Stroke;
    Slot.Color = Color;
    Slot.X = Slot.Y = Slot.Width = Slot.Height = 0;
    Slot.PenWidth = PenWidth;
    SetFigures(Slot, Figures);
}

// As the handles are drawn, an outline and the fill inside it go as one fill. A stroke whose pixels a
// comparison found is drawn from them, rather than stroked a second time.
void TDisplayList::Draw(QPainter& Painter) const
{
    for (size_t I = 0; I < FCount; ++I) {
        if (FCoverageOf[I] && DrawCovered(Painter, FCalls[I], FCoverages[I]))
            continue;
        const std::optional<TDrawingCall> Pair =
            I + 1 < FCount ? AsOneFill(FCalls[I], FCalls[I + 1]) : std::nullopt;
        ::Draw(Painter, Pair ? *Pair : FCalls[I], FSurface);
        if (Pair)
            ++I;
    }
}

const std::vector<TDamageSpans::TSpan>& TDisplayList::StrokeBand(size_t Index) const
{
    VERIFY(Index < FCount && FCalls[Index].Kind == TDrawingCall::Stroke);
    if (!FBandOf[Index]) {
        FBandWork.Begin(FSurface);
        AddStrokeBand(FBandWork, FCalls[Index]);
        const auto Sorted = FBandWork.SortedSpans();
        FBands[Index].assign(Sorted.begin(), Sorted.end());
        FBandOf[Index] = true;
    }
    return FBands[Index];
}

// The stroke's pixels are read within its band, or across its box where that is small.
const TCoverage& TDisplayList::StrokeCoverage(size_t Index) const
{
    if (!FCoverageOf[Index]) {
        const QRect Box = TouchedBounds(FCalls[Index], FSurface);
        const bool Scanned = Area(Box) <= MostScannedPixels;
        if (Scanned) {
            FBoxRows.clear();
            for (int Row = Box.top(); Row <= Box.bottom(); ++Row)
                FBoxRows.push_back({Row, Box.left(), Box.right() + 1});
        }
        FindCoverage(FCalls[Index], FSurface, Scanned ? FBoxRows : StrokeBand(Index), FCoverages[Index]);
        FCoverageOf[Index] = true;
    }
    return FCoverages[Index];
}

// A quick bound first: painting some tens of thousands of pixels more costs less than working out a
// curve's band, so calls whose boxes are small bring in their boxes whole; but never most of the surface,
// which the band spares the screen.
bool TDisplayList::AddSmallBoxes(const TDrawingCall* Now, const TDrawingCall* Then) const
{
    QRect Boxes[2];
    if (Now)
        Boxes[0] = TouchedBounds(*Now, FSurface);
    if (Then)
        Boxes[1] = TouchedBounds(*Then, FSurface);
    const qint64 Pixels = Area(Boxes[0]) + Area(Boxes[1]) - Area(Boxes[0] & Boxes[1]);
    if (Pixels > std::min(MostBoxPixels, Area(QRect(QPoint(), FSurface)) / 4))
        return false;
    for (const QRect& Box : Boxes)
        FDamage.AddRect(Box);
    return true;
}

// A stroke that changed brings in the pixels that one of the two strokes covers and the other does not,
// or all that either covers where the colour changed; any other call the pixels it can touch, in both
// paints.
void TDisplayList::AddChange(size_t Index, const TDisplayList& Last) const
{
    const TDrawingCall* Now = At(Index);
    const TDrawingCall* Then = Last.At(Index);
    if (AddSmallBoxes(Now, Then))
        return;
    const bool BothStrokes =
        Now && Then && Now->Kind == TDrawingCall::Stroke && Then->Kind == TDrawingCall::Stroke;
    if (BothStrokes && CoverageFound(*Now) && CoverageFound(*Then)) {
        const TCoverage& Before = Last.StrokeCoverage(Index);
        const TCoverage& After = StrokeCoverage(Index);
        if (Now->Color == Then->Color) {
            AddCoverageChange(FDamage, After, Before);
            return;
        }
        FDamage.AddSpans(After);
        FDamage.AddSpans(Before);
        return;
    }
    if (BothStrokes && !ChangesWholly(*Now, *Then)) {
        AddStrokeChange(FDamage, *Now, *Then);
        return;
    }
    for (const auto& [Call, List] : {std::pair{Now, this}, std::pair{Then, &Last}}) {
        if (!Call)
            continue;
        if (Call->Kind == TDrawingCall::Stroke)
            FDamage.AddSpans(List->StrokeBand(Index));
        else
            FDamage.AddRect(TouchedBounds(*Call, FSurface));
    }
}

// Call by call: where both lists hold the same call it draws the same on the same pixels, so a pixel that
// no differing call can touch goes through both paints alike.
TDisplayList::TChanges TDisplayList::ChangesSince(const TDisplayList& Last) const
{
    const auto Whole = [this] {
        const QRegion All(0, 0, FSurface.width(), FSurface.height());
        return TChanges{All, All};
    };
    if (FSurface != Last.FSurface)
        return Whole();
    FDamage.Begin(FSurface);
    const size_t Count = std::max(FCount, Last.FCount);
    for (size_t I = 0; I < Count; ++I) {
        const TDrawingCall* Now = At(I);
        const TDrawingCall* Then = Last.At(I);
        if (Now && Then && *Now == *Then)
            continue;
        if ((Now && Now->Kind == TDrawingCall::Clear) || (Then && Then->Kind == TDrawingCall::Clear))
            return Whole();
        AddChange(I, Last);
    }
    return FDamage.Regions();
}
