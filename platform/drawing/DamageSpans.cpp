#include "platform/drawing/DamageSpans.h"

#include "platform/Types.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// What goes to the screen: each rect costs the X server a request of its own, which costs more than a few
// hundred pixels more to copy.
constexpr size_t MostRects = 16;
// The painter's clip: past a few hundred rects, the toolkit's clip data for each paint takes memory of a
// size that changes from move to move, and a long drag fragments the heap; rows are taken in pairs or
// more before that.
constexpr size_t MostFineRects = 256;

// Pixel centres lie on integer coordinates: the first and last centre within [Low, High].
bool CentresWithin(double Low, double High, double Limit, int& First, int& Last)
{
    if (!(Low <= High) || High < 0 || Low > Limit)
        return false;
    // Both ends lie within [0, Limit] here, where truncation is floor: no call into the maths library.
    const double From = std::max(Low, 0.0), To = std::min(High, Limit);
    First = int(From);
    First += First < From;
    Last = int(To);
    return First <= Last;
}

struct TInterval
{
    double Low = INFINITY;
    double High = -INFINITY;
    void Unite(double L, double H)
    {
        if (L > H)
            return;
        Low = std::min(Low, L);
        High = std::max(High, H);
    }
};

void UniteChord(TInterval& Row, TPointD Centre, double Radius, double Y)
{
    const double DY = Y - Centre.Y;
    if (std::abs(DY) > Radius)
        return;
    const double Half = std::sqrt(Radius * Radius - DY * DY);
    Row.Unite(Centre.X - Half, Centre.X + Half);
}

// The x range [Low, High] where Low <= (X - X0) * Scale <= High, given 1 / Scale; all of them where Scale
// is 0 and the bounds hold anyway.
bool Solve(double X0, double Scale, double Inverse, double Low, double High, double& From, double& To)
{
    if (Scale == 0) {
        From = -INFINITY;
        To = INFINITY;
        return Low <= 0 && 0 <= High;
    }
    const double A = X0 + Low * Inverse, B = X0 + High * Inverse;
    From = std::min(A, B);
    To = std::max(A, B);
    return true;
}

} // namespace

void TDamageSpans::Begin(QSize Surface)
{
    FSurface = Surface;
    FSpans.clear();
    FLastInRow.assign(size_t(std::max(Surface.height(), 0)), -1);
}

// The band's pieces follow one another, so a row's new run mostly meets the one the last piece left
// there: grown in place, the spans stay about one a row and piece, not one a row for every piece.
void TDamageSpans::AddRun(int Row, int Left, int Right)
{
    VERIFY(Row >= 0 && Row < FSurface.height() && 0 <= Left && Left < Right && Right <= FSurface.width());
    int& Last = FLastInRow[size_t(Row)];
    if (Last >= 0) {
        TSpan& Span = FSpans[size_t(Last)];
        if (Left <= Span.Right && Span.Left <= Right) {
            Span.Left = std::min(Span.Left, Left);
            Span.Right = std::max(Span.Right, Right);
            return;
        }
    }
    Last = int(FSpans.size());
    FSpans.push_back({Row, Left, Right});
}

void TDamageSpans::AddSpans(const std::vector<TSpan>& Spans)
{
    for (const TSpan& Span : Spans)
        AddRun(Span.Row, Span.Left, Span.Right);
}

void TDamageSpans::AddSpan(int Row, double Left, double Right)
{
    int First = 0, Last = 0;
    if (CentresWithin(Left, Right, FSurface.width() - 1, First, Last))
        AddRun(Row, First, Last + 1);
}

void TDamageSpans::AddRect(const QRect& Rect)
{
    const QRect Cut = Rect & QRect(QPoint(0, 0), FSurface);
    for (int Row = Cut.top(); Row <= Cut.bottom(); ++Row)
        AddRun(Row, Cut.left(), Cut.right() + 1);
}

void TDamageSpans::AddDisk(TPointD Centre, double Radius)
{
    AddCapsule(Centre, Centre, Radius);
}

// Row by row, the capsule is the two end disks and the band between them, each cut by the row's line; the
// capsule is convex, so their cuts together make one run.
void TDamageSpans::AddCapsule(TPointD A, TPointD B, double Radius)
{
    int First = 0, Last = 0;
    if (!CentresWithin(std::min(A.Y, B.Y) - Radius, std::max(A.Y, B.Y) + Radius, FSurface.height() - 1, First,
                       Last))
        return;
    if (std::max(A.X, B.X) + Radius < 0 || std::min(A.X, B.X) - Radius > FSurface.width() - 1)
        return;
    const double DX = B.X - A.X, DY = B.Y - A.Y;
    const double Length2 = DX * DX + DY * DY, Across = Radius * std::sqrt(Length2);
    const double InverseDX = DX != 0 ? 1 / DX : 0, InverseDY = DY != 0 ? 1 / DY : 0;
    for (int Row = First; Row <= Last; ++Row) {
        TInterval Run;
        UniteChord(Run, A, Radius, Row);
        UniteChord(Run, B, Radius, Row);
        if (Length2 > 0) {
            // Along the line: 0 <= (P - A)·D <= |D|²; across it: |(P - A)×D| <= Radius·|D|.
            const double AlongHere = (Row - A.Y) * DY, AcrossHere = (Row - A.Y) * DX;
            double AlongFrom, AlongTo, AcrossFrom, AcrossTo;
            if (Solve(A.X, DX, InverseDX, -AlongHere, Length2 - AlongHere, AlongFrom, AlongTo) &&
                Solve(A.X, DY, InverseDY, AcrossHere - Across, AcrossHere + Across, AcrossFrom, AcrossTo))
                Run.Unite(std::max(AlongFrom, AcrossFrom), std::min(AlongTo, AcrossTo));
        }
        AddSpan(Row, Run.Low, Run.High);
    }
}

// A counting sort by row, then by column within each row: no comparison across rows. Past the counting,
// the work follows the rows that have runs, not the surface's height.
void TDamageSpans::SortByRow()
{
    const int Rows = FSurface.height();
    FRowStart.assign(size_t(Rows) + 1, 0);
    for (const TSpan& Span : FSpans)
        ++FRowStart[size_t(Span.Row) + 1];
    for (int Row = 0; Row < Rows; ++Row)
        FRowStart[size_t(Row) + 1] += FRowStart[size_t(Row)];
    FSorted.resize(FSpans.size());
    for (const TSpan& Span : FSpans)
        FSorted[size_t(FRowStart[size_t(Span.Row)]++)] = Span;
    // Sorted, each row's runs that overlap or touch become one, in place: the rows' bands take fewer.
    FSortedCount = 0;
    FRowsWithRuns = 0;
    for (size_t First = 0; First < FSorted.size();) {
        const int Row = FSorted[First].Row;
        size_t Last = First;
        while (Last < FSorted.size() && FSorted[Last].Row == Row)
            ++Last;
        std::sort(FSorted.begin() + long(First), FSorted.begin() + long(Last),
                  [](const TSpan& A, const TSpan& B) { return A.Left < B.Left; });
        const size_t RowFirst = FSortedCount;
        for (size_t Span = First; Span < Last; ++Span) {
            if (FSortedCount > RowFirst && FSorted[Span].Left <= FSorted[FSortedCount - 1].Right)
                FSorted[FSortedCount - 1].Right =
                    std::max(FSorted[FSortedCount - 1].Right, FSorted[Span].Right);
            else
                FSorted[FSortedCount++] = FSorted[Span];
        }
        ++FRowsWithRuns;
        First = Last;
    }
}

std::span<const TDamageSpans::TSpan> TDamageSpans::SortedSpans()
{
    if (FSpans.empty() || FSurface.isEmpty())
        return {};
    SortByRow();
    return {FSorted.data(), FSortedCount};
}

// Rows taken Height at a time, each band the union of its rows' runs: runs that overlap, touch or lie at
// most Gap pixels apart become one, and the band keeps only the rows that have any. Bands alike and
// adjacent become one. The bands are walked along the sorted runs, so empty rows cost nothing.
void TDamageSpans::MergeRows(int Height, int Gap)
{
    FRects.clear();
    size_t BandFirst = 0; // the rects of the band being grown
    bool Growing = false;
    long LastBand = -2;
    for (size_t First = 0; First < FSortedCount;) {
        const long Index = FSorted[First].Row / Height;
        const int End = int(std::min<long>((Index + 1) * Height, FSurface.height()));
        size_t Last = First;
        while (Last < FSortedCount && FSorted[Last].Row < End)
            ++Last;
        Growing = Growing && Index == LastBand + 1;
        // The runs come row after row: a row alone is sorted and merged already.
        std::span<const TSpan> Band(FSorted.data() + First, Last - First);
        const int BandTop = Band.front().Row, BandBottom = Band.back().Row;
        if (BandTop != BandBottom) {
            FBand.assign(Band.begin(), Band.end());
            std::sort(FBand.begin(), FBand.end(),
                      [](const TSpan& A, const TSpan& B) { return A.Left < B.Left; });
            Band = FBand;
        }
        const size_t RowFirst = FRects.size();
        for (const TSpan& Span : Band) {
            if (FRects.size() > RowFirst && Span.Left <= FRects.back().right() + 1 + Gap)
                FRects.back().setRight(std::max(FRects.back().right(), Span.Right - 1));
            else
                FRects.push_back(QRect(Span.Left, BandTop, Span.Right - Span.Left, BandBottom - BandTop + 1));
        }
        const size_t Count = FRects.size() - RowFirst;
        const bool SameAsBand =
            Growing && Count == RowFirst - BandFirst && FRects[BandFirst].bottom() == BandTop - 1 &&
            std::equal(FRects.begin() + long(RowFirst), FRects.end(), FRects.begin() + long(BandFirst),
                       [](const QRect& A, const QRect& B) {
                           return A.left() == B.left() && A.right() == B.right();
                       });
        if (SameAsBand) {
            FRects.resize(RowFirst);
            for (size_t I = BandFirst; I < RowFirst; ++I)
                FRects[I].setBottom(BandBottom);
        } else {
            BandFirst = RowFirst;
        }
        Growing = BandBottom == End - 1;
        LastBand = Index;
        First = Last;
    }
}

// Each of the region's rects costs the repaint and the flush to the screen a call of its own: beyond
// MostRects, rows are taken together, a little more area for far fewer rects. Rows taken together cut the
// count about in proportion, so the first height follows from Count, the rects a row at a time (at
// least the rows with runs): it is nearly always the last. Runs scattered along a band (the few pixels
// where two strokes differ) are not cut by taller bands alone: a band joins those closer than its height,
// a rect no wider than tall for each join.
QRegion TDamageSpans::Banded(size_t MostRects, size_t Count)
{
    int Height = 1;
    while (size_t(Height) * MostRects < Count)
        Height *= 2;
    MergeRows(Height, Height - 1);
    while (FRects.size() > MostRects && (Height < FSurface.height() || Height < FSurface.width())) {
        int Factor = 2;
        while (size_t(Factor) * MostRects < FRects.size())
            Factor *= 2;
        Height *= Factor;
        MergeRows(Height, Height - 1);
    }
    VERIFY(FRects.size() <= MostRects);
    QRegion Result;
    Result.setRects(FRects.data(), int(FRects.size()));
    return Result;
}

// The painter clips span by span, so a clip of many rects costs it little; the flush to the screen takes
// a call a rect. So the paint is clipped to the rows' own runs and the screen is sent the coarse region.
TDamageSpans::TRegions TDamageSpans::Regions()
{
    if (FSpans.empty() || FSurface.isEmpty())
        return {};
    SortByRow();
    TRegions Result;
    Result.Fine = Banded(MostFineRects, FRowsWithRuns);
    Result.Coarse = FRects.size() <= MostRects ? Result.Fine : Banded(MostRects, FRects.size());
    return Result;
}
