// The closed curve and its clipping, without a window: any four points, any tension bits, any panel size.
//
// Input: four points as X, Y pairs of signed 32-bit integers, the tension's 32 bits, then the panel's
// width and height as unsigned 16-bit integers.
//
// What the clipping hands to the rasteriser, as the drawing call passes it on: a move to the first point,
// then each piece. Every coordinate there must lie within the reach around the visible box; a straight
// run that stands in for a far-away part must stay outside the visible box, on one side of it; and the
// number of pieces must stay bounded whatever the input.

#include "FuzzInput.h"
#include "InputTimer.h"
#include "platform/drawing/Spline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int PointCount = 4;

// The drawing call widens the device by ten pen widths and two pixels; the curve's pen is 5 wide.
constexpr double CurveMargin = 5 * 10 + 2;

// The clipping halves a segment only while a half reaches both into the visible box and beyond the reach
// around it: a few halves on each level, at most 256 levels deep, each adding one piece. Four points of
// 32 bits and any finite tension have needed under 600 pieces for a segment.
constexpr size_t MaxPiecesPerSegment = 2048;

[[noreturn]] void Fail(const char* What, TPointD P)
{
    std::fprintf(stderr, "==ERROR: %s at (%.17g, %.17g)\n", What, P.X, P.Y);
    std::abort();
}

bool Within(TPointD P, const TBoxD& Box)
{
    return Box.Left <= P.X && P.X <= Box.Right && Box.Top <= P.Y && P.Y <= Box.Bottom;
}

// The sides of Box that P lies strictly beyond, one bit each.
unsigned SidesBeyond(TPointD P, const TBoxD& Box)
{
    return (P.X < Box.Left ? 1u : 0u) | (P.X > Box.Right ? 2u : 0u) | (P.Y < Box.Top ? 4u : 0u) |
           (P.Y > Box.Bottom ? 8u : 0u);
}

void CheckInReach(TPointD P, const TBoxD& Reach)
{
    if (!std::isfinite(P.X) || !std::isfinite(P.Y) || !Within(P, Reach))
        Fail("coordinate beyond the reach", P);
}

void Check(const uint8_t* Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    TPoint Points[PointCount];
    for (TPoint& P : Points)
        P = {Input.Int32(), Input.Int32()};
    const float Tension = Input.FloatBits();
    const double Width = Input.Take<uint16_t>();
    const double Height = Input.Take<uint16_t>();

    const std::vector<TCubicSegment> Segments = ClosedCardinalSegments(Points, PointCount, Tension);
    if (Segments.size() != PointCount)
        Fail("wrong number of segments", {double(Segments.size()), 0});

    const TBoxD Visible{-CurveMargin, -CurveMargin, Width + CurveMargin, Height + CurveMargin};
    const TBoxD Reach = ReachAround(Visible);
    if (!Within({Visible.Left, Visible.Top}, Reach) || !Within({Visible.Right, Visible.Bottom}, Reach))
        Fail("reach smaller than the visible box", {Width, Height});

    TPointD Pen = ClampToBox(Segments.front().P0, Reach);
    CheckInReach(Pen, Reach);
    std::vector<TPathPiece> Pieces;
    for (const TCubicSegment& Segment : Segments) {
        Pieces.clear();
        AppendClippedSegment(Segment, Visible, Reach, Pieces);
        if (Pieces.empty())
            Fail("segment left out", Segment.P3);
        if (Pieces.size() > MaxPiecesPerSegment)
            Fail("too many pieces", {double(Pieces.size()), 0});
        for (const TPathPiece& Piece : Pieces) {
            CheckInReach(Piece.End, Reach);
            if (Piece.Kind == TPieceKind::Cubic) {
                CheckInReach(Piece.C1, Reach);
                CheckInReach(Piece.C2, Reach);
            }
            if (Piece.Kind == TPieceKind::Line &&
                (SidesBeyond(Pen, Visible) & SidesBeyond(Piece.End, Visible)) == 0)
                Fail("straight run through the visible box", Piece.End);
            Pen = Piece.End;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    InputBudget::Run(Data, Size, [=] { Check(Data, Size); });
    return 0;
}
