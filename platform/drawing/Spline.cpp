#include "platform/drawing/Spline.h"

#include <algorithm>
#include <cmath>

namespace {

// A Bezier control point of the spline: From moved Factor times the way from Behind to Ahead.
TPointD ControlPoint(TPointD From, double Factor, TPointD Ahead, TPointD Behind)
{
    return {From.X + Factor * (Ahead.X - Behind.X), From.Y + Factor * (Ahead.Y - Behind.Y)};
}

TPointD Mid(TPointD A, TPointD B)
{
    return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

bool Overlaps(const TBoxD& A, const TBoxD& B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// Deep enough to bring a segment the size of the largest float down to a few pixels.
constexpr int MaxDepth = 256;

void AppendClipped(const TCubicSegment& S, const TBoxD& Visible, const TBoxD& Reach, int Depth,
                   std::vector<TPathPiece>& Pieces)
{
    const TBoxD Box = ControlBox(S);
    if (!Overlaps(Box, Visible)) {
        // The control points all lie beyond one side of Visible, and clamping into Reach keeps every point on
        // that side.
        Pieces.push_back({TPieceKind::Line, {}, {}, ClampToBox(S.P3, Reach)});
        return;
    }
    if (Encloses(Reach, Box) || Depth >= MaxDepth) {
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

bool Finite(const TCubicSegment& S)
{
    for (const TPointD& P : {S.P0, S.C1, S.C2, S.P3})
        if (!std::isfinite(P.X) || !std::isfinite(P.Y))
            return false;
    return true;
}

TBoxD ControlBox(const TCubicSegment& S)
{
    return {std::min({S.P0.X, S.C1.X, S.C2.X, S.P3.X}), std::min({S.P0.Y, S.C1.Y, S.C2.Y, S.P3.Y}),
            std::max({S.P0.X, S.C1.X, S.C2.X, S.P3.X}), std::max({S.P0.Y, S.C1.Y, S.C2.Y, S.P3.Y})};
}

std::vector<TCubicSegment> ClosedCardinalSegments(const TPoint* Points, int Count, float Tension)
{
    std::vector<TCubicSegment> Segments;
    ClosedCardinalSegments(Points, Count, Tension, Segments);
    return Segments;
}

void ClosedCardinalSegments(const TPoint* Points, int Count, float Tension,
                            std::vector<TCubicSegment>& Segments)
{
    Segments.clear();
    if (!Points || Count < 1)
        return;
    const double Third = static_cast<double>(Tension) / 3;
    auto At = [&](int Index) {
        const TPoint& P = Points[((Index % Count) + Count) % Count];
        return TPointD{double(P.X), double(P.Y)};
    };
    Segments.reserve(Count);
    for (int I = 0; I < Count; ++I) {
        const TPointD Before = At(I - 1), From = At(I), To = At(I + 1), After = At(I + 2);
        Segments.push_back(
            {From, ControlPoint(From, Third, To, Before), ControlPoint(To, -Third, After, From), To});
    }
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
    if (!Finite(Segment)) {
        Pieces.push_back({TPieceKind::Move, {}, {}, ClampToBox(Segment.P3, Reach)});
        return;
    }
    AppendClipped(Segment, Visible, Reach, 0, Pieces);
}
