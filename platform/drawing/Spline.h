#pragma once
// The closed cardinal spline as cubic Bezier segments, and the clipping that keeps far-away geometry
// away from the rasteriser. Pure geometry: no window, no painter.

#include "platform/Types.h"

#include <vector>

struct TPointD
{
    double X = 0;
    double Y = 0;
    friend bool operator==(const TPointD&, const TPointD&) = default;
};

struct TCubicSegment
{
    TPointD P0, C1, C2, P3;
};

// Segment i runs from point i to point i + 1 with control points Pi + T/3·(Pi+1 − Pi−1) and
// Pi+1 − T/3·(Pi+2 − Pi), indices wrapping; the tension is used as given, 0 giving straight segments.
std::vector<TCubicSegment> ClosedCardinalSegments(const TPoint* Points, int Count, float Tension);
// The same, written over Segments, whose memory is kept for the next time.
void ClosedCardinalSegments(const TPoint* Points, int Count, float Tension,
                            std::vector<TCubicSegment>& Segments);

struct TBoxD
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// Every coordinate of the segment is a number.
bool Finite(const TCubicSegment& Segment);
// The box of the segment's control points, which holds the whole segment.
TBoxD ControlBox(const TCubicSegment& Segment);

enum class TPieceKind
{
    Move,
    Line,
    Cubic
};

struct TPathPiece
{
    TPieceKind Kind = TPieceKind::Line;
    TPointD C1, C2; // cubic pieces only
    TPointD End;
};

// Appends Segment to Pieces as a path that looks the same wherever it can reach Visible: the parts that
// can are kept as exact pieces of the curve, the rest become straight runs that stay outside Visible, and
// every coordinate handed on lies within Reach. A segment that is not finite becomes a move to its end.
void AppendClippedSegment(const TCubicSegment& Segment, const TBoxD& Visible, const TBoxD& Reach,
                          std::vector<TPathPiece>& Pieces);

// Reach for a given Visible box: far enough out for any rasteriser to be exact, near enough for all of them.
TBoxD ReachAround(const TBoxD& Visible);

TPointD ClampToBox(TPointD Point, const TBoxD& Box);
