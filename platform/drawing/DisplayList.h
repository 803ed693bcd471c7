#pragma once
// Inside the layer only: the drawing calls of one paint, in their order, for a surface of one size.

#include "platform/drawing/DamageSpans.h"
#include "platform/drawing/DrawingCall.h"
#include "platform/drawing/StrokeCoverage.h"

#include <QRegion>
#include <QSize>
#include <span>
#include <vector>

class TDisplayList
{
public:
    explicit TDisplayList(QSize Surface) : FSurface(Surface) {}

    QSize Surface() const { return FSurface; }

    // Empties the list for a paint on a surface of this size. The calls' memory stays, so that a paint
    // like the last one takes none.
    void Reset(QSize Surface);
    // A clear hides everything drawn before it, so that is dropped.
    void Add(const TDrawingCall& Call);
    void AddStroke(ARGB Color, float PenWidth, std::span<const TFigure> Figures);
    void Draw(QPainter& Painter) const;

    // Where a surface showing Last has to be painted again to show this list: outside Fine, the two
    // paints leave every pixel the same; Coarse holds Fine in a dozen or so rects.
    using TChanges = TDamageSpans::TRegions;
    TChanges ChangesSince(const TDisplayList& Last) const;
    QRegion ChangedSince(const TDisplayList& Last) const { return ChangesSince(Last).Coarse; }

private:
    TDrawingCall& NextSlot(TDrawingCall::TKind Kind);
    void SetFigures(TDrawingCall& Slot, std::span<const TFigure> Figures);
    const TDrawingCall* At(size_t Index) const { return Index < FCount ? &FCalls[Index] : nullptr; }
    void AddChange(size_t Index, const TDisplayList& Last) const;
    bool AddSmallBoxes(const TDrawingCall* Now, const TDrawingCall* Then) const;
    // The band of the stroke at Index, worked out once for this paint, row after row.
    const std::vector<TDamageSpans::TSpan>& StrokeBand(size_t Index) const;
    // The pixels the stroke at Index covers, found once for this paint.
    const TCoverage& StrokeCoverage(size_t Index) const;

    QSize FSurface;
    // The first FCount are this paint's; those after them keep their memory for later paints.
    std::vector<TDrawingCall> FCalls;
    size_t FCount = 0;
    std::vector<TFigure> FSpareFigures;
    // Working memory of ChangedSince, kept from one comparison to the next.
    mutable TDamageSpans FDamage;
    // A call's stroke band, once a comparison needed it whole: a moved point changes every segment of
    // the curve, so the band of a paint compared now is wanted again when the next paint is compared
    // with it. One a slot; FBandOf says whether a slot's band is this paint's.
    mutable std::vector<std::vector<TDamageSpans::TSpan>> FBands;
    mutable std::vector<bool> FBandOf;
    mutable TDamageSpans FBandWork;
    // A call's stroke pixels, kept as its band is: the next paint is compared with this one's.
    mutable std::vector<TCoverage> FCoverages;
    mutable std::vector<bool> FCoverageOf;
    mutable std::vector<TDamageSpans::TSpan> FBoxRows;
};
