#pragma once
// Inside the layer only: where a repaint has to go, gathered as runs of pixels along rows and handed out
// as one region. Many small pieces of damage along a curve cost their rows, never the union of boxes
// that a region built piece by piece would rebuild each time.

#include "platform/drawing/Spline.h"

#include <QRegion>
#include <QSize>
#include <span>
#include <vector>

class TDamageSpans
{
public:
    // Forgets what was gathered; the storage stays for the next repaint.
    void Begin(QSize Surface);
    QSize Surface() const { return FSurface; }
    void AddRect(const QRect& Rect);
    // The pixels whose centres lie within Radius of the line from A to B.
    void AddCapsule(TPointD A, TPointD B, double Radius);
    void AddDisk(TPointD Centre, double Radius);
    struct TRegions
    {
        QRegion Fine;   // the rows' own runs, for the painter's clip
        QRegion Coarse; // holding Fine in a dozen or so rects, for what goes to the screen
    };
    // Everything gathered since Begin, cut to the surface.
    TRegions Regions();

    struct TSpan
    {
        int Row;
        int Left;  // the first pixel
        int Right; // one past the last
    };
    // What was gathered since Begin, row by row as it came, for AddSpans on the same surface later.
    const std::vector<TSpan>& Spans() const { return FSpans; }
    void AddSpans(const std::vector<TSpan>& Spans);
    // Pixels Left to Right - 1 of a row of the surface.
    void AddRun(int Row, int Left, int Right);
    // What was gathered since Begin, row after row from the top, each row's runs apart and from the left.
    std::span<const TSpan> SortedSpans();

private:
    void AddSpan(int Row, double Left, double Right);
    void SortByRow();
    void MergeRows(int Height, int Gap);
    QRegion Banded(size_t MostRects, size_t Count);

    QSize FSurface;
    std::vector<TSpan> FSpans;
    // Of each row, the span added last, or -1: a run that meets it grows it rather than adding one.
    std::vector<int> FLastInRow;
    std::vector<TSpan> FSorted;
    size_t FSortedCount = 0; // the first of FSorted, once sorted and merged
    size_t FRowsWithRuns = 0;
    std::vector<TSpan> FBand;
    std::vector<int> FRowStart;
    std::vector<QRect> FRects;
};
