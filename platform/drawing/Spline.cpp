#include "platform/drawing/Spline.h"

#include <algorithm>
#include <cmath>

namespace {

TPointD Along(TPointD From, double Factor, TPointD A, TPointD B)
{
    return {From.X + Factor * (A.X - B.X), From.Y + Factor * (A.Y - B.Y)};
}

TPointD Mid(TPointD A, TPointD B)
{
    return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

bool Finite(TPointD P)
{
    return std::isfinite(P.X) && std::isfinite(P.Y);
}

TBoxD BoundingBox(const TCubicSegment& S)
{
    return {std::min({S.P0.X, S.C1.X, S.C2.X, S.P3.X}), std::min({S.P0.Y, S.C1.Y, S.C2.Y, S.P3.Y}),
            std::max({S.P0.X, S.C1.X, S.C2.X, S.P3.X}), std::max({S.P0.Y, S.C1.Y, S.C2.Y, S.P3.Y})};
}

bool Overlaps(const TBoxD& A, const TBoxD& B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

bool Inside(const TBoxD& Inner, const TBoxD& Outer)
{
    return Outer.Left <= Inner.Left && Inner.Right <= Outer.Right && Outer.Top <= Inner.Top &&
           Inner.Bottom <= Outer.Bottom;
}

// Deep enough to bring a segment the size of the largest float down to a few pixels.
constexpr int MaxDepth = 256;

void AppendClipped(const TCubicSegment& S, const TBoxD& Visible, const TBoxD& Reach, int Depth,
                   std::vector<TPathPiece>& Pieces)
{
    const TBoxD Box = BoundingBox(S);
    if (!Overlaps(Box, Visible)) {
        // The control points all lie beyond one side of Visible, and clamping into Reach keeps every point on
        // that side.
        Pieces.push_back({TPieceKind::Line, {}, {}, ClampToBox(S.P3, Reach)});
        return;
    }
    if (Inside(Box, Reach) || Depth >= MaxDepth) {
        Pieces.push_back({TPieceKind::Cubic, S.C1, S.C2, S.P3});
        return;
    }
    // de Casteljau at one half: the two halves are the same curve.
    const TPointD A = Mid(S.P0, S.C1), B = Mid(S.C1, S.C2), C = Mid(S.C2, S.P3);
    const TPointD D = Mid(A, B), E = Mid(B, C);
    const TPointD M = Mid(D, E);
    AppendClipped({S.P0, A, D, M}, Visible, Reach, Depth + 1, Pieces);
    AppendClipped({M, E, C, S.P3}, Visible, Reach, Depth + 1, Pieces);
}

} // namespace

std::vector<TCubicSegment> ClosedCardinalSegments(const TPoint* Points, int Count, float Tension)
{
    std::vector<TCubicSegment> Segments;
    if (!Points || Count < 1)
        return Segments;
    const double Third = static_cast<double>(Tension) / 3;
    auto At = [&](int Index) {
        const TPoint& P = Points[((Index % Count) + Count) % Count];
        return TPointD{double(P.X), double(P.Y)};
    };
    Segments.reserve(Count);
    for (int I = 0; I < Count; ++I) {
        const TPointD Before = At(I - 1), From = At(I), To = At(I + 1), After = At(I + 2);
        Segments.push_back({From, Along(From, Third, To, Before), Along(To, -Third, After, From), To});
    }
    return Segments;
}

TPointD ClampToBox(TPointD Point, const TBoxD& Box)
{
    return {std::clamp(Point.X, Box.Left, Box.Right), std::clamp(Point.Y, Box.Top, Box.Bottom)};
}

TBoxD ReachAround(const TBoxD& Visible)
{
    constexpr double Margin = 65536;
    return {Visible.Left - Margin, Visible.Top - Margin, Visible.Right + Margin, Visible.Bottom + Margin};
}

void AppendClippedSegment(const TCubicSegment& Segment, const TBoxD& Visible, const TBoxD& Reach,
                          std::vector<TPathPiece>& Pieces)
{
    const bool IsFinite =
        Finite(Segment.P0) && Finite(Segment.C1) && Finite(Segment.C2) && Finite(Segment.P3);
    if (!IsFinite) {
        Pieces.push_back({TPieceKind::Move, {}, {}, ClampToBox(Segment.P3, Reach)});
        return;
    }
    AppendClipped(Segment, Visible, Reach, 0, Pieces);
}
