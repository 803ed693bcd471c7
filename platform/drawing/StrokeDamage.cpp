#include "platform/drawing/StrokeDamage.h"

#include "platform/drawing/Stroke.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// How far a flattened run may stray from the curve it stands for; the band is that much wider.
constexpr double Flatness = 0.5;
// Deep enough for a curve across any surface to come down to runs within Flatness of it.
constexpr int MaxFlatteningDepth = 24;
// The share of the spare pixel a join's miter may take and still count as no corner: the rest covers the
// rasteriser's rounding.
constexpr double SmoothJoinSpare = 0.25;

struct TBandPen
{
    QSize Surface;
    double Radius = 0;         // half the pen, the spare pixel, and the flattening
    double MiterReach = 0;     // at a corner
    double SmoothHalfTurn = 0; // the cosine of half the largest turn that is no corner
    TBoxD Visible, Reach;      // as the stroke is clipped
};

TBandPen PenOf(const TDrawingCall& Stroke, QSize Surface)
{
    const double Half = std::abs(double(Stroke.PenWidth)) / 2;
    TBandPen Pen{.Surface = Surface,
                 .Radius = Half + 1 + Flatness,
                 .MiterReach = StrokeReach(Stroke.PenWidth),
                 .SmoothHalfTurn = Half / (Half + SmoothJoinSpare),
                 .Visible = StrokeClipBox(Surface, Stroke.PenWidth),
                 .Reach = {}};
    Pen.Reach = ReachAround(Pen.Visible);
    return Pen;
}

template <typename T> bool SameBits(const T& A, const T& B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// A drawn piece with where it starts and the segment of its figure it comes from.
struct TDrawnPiece
{
    TPathPiece Piece;
    TPointD Start;
    int Segment; // ClosingLine for the line that closes the figure
};
constexpr int ClosingLine = -1;

TPointD Minus(TPointD A, TPointD B)
{
    return {A.X - B.X, A.Y - B.Y};
}

// A direction the stroker sees as one: long enough not to be taken for no length at all.
bool Distinct(TPointD Direction, TPointD At)
{
    return std::hypot(Direction.X, Direction.Y) > 1e-6 + 1e-9 * (std::abs(At.X) + std::abs(At.Y));
}

TPointD StartDirection(const TDrawnPiece& P)
{
    return Minus(P.Piece.Kind == TPieceKind::Cubic ? P.Piece.C1 : P.Piece.End, P.Start);
}

TPointD EndDirection(const TDrawnPiece& P)
{
    return Minus(P.Piece.End, P.Piece.Kind == TPieceKind::Cubic ? P.Piece.C2 : P.Start);
}

// A join whose miter stays within the band: the pieces turn by little, and each has a direction the
// stroker cannot take differently.
bool SmoothJoin(const TDrawnPiece& In, const TDrawnPiece& Out, const TBandPen& Pen)
{
    const TPointD A = EndDirection(In), B = StartDirection(Out);
    if (!Distinct(A, Out.Start) || !Distinct(B, Out.Start))
        return false;
    const double Cos = (A.X * B.X + A.Y * B.Y) / (std::hypot(A.X, A.Y) * std::hypot(B.X, B.Y));
    return std::sqrt(std::max(0.0, (1 + Cos) / 2)) >= Pen.SmoothHalfTurn;
}

double DistanceToLine(TPointD P, TPointD A, TPointD B)
{
    const double DX = B.X - A.X, DY = B.Y - A.Y, Length2 = DX * DX + DY * DY;
    const double T = Length2 > 0 ? std::clamp(((P.X - A.X) * DX + (P.Y - A.Y) * DY) / Length2, 0.0, 1.0) : 0;
    const double X = P.X - (A.X + T * DX), Y = P.Y - (A.Y + T * DY);
    return std::sqrt(X * X + Y * Y);
}

bool ReachesSurface(const TBoxD& Box, double By, QSize Surface)
{
    return Box.Right + By >= 0 && Box.Left - By <= Surface.width() - 1 && Box.Bottom + By >= 0 &&
           Box.Top - By <= Surface.height() - 1;
}

TPointD Mid(TPointD A, TPointD B)
{
    return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

// The curve lies within its control points' hull, so within the largest distance of its inner control
// points from the chord: flat enough, the chord's band holds the curve's.
void AddCubicBand(TDamageSpans& Damage, const TCubicSegment& S, const TBandPen& Pen, int Depth)
{
    const TBoxD Box = ControlBox(S);
    if (!ReachesSurface(Box, Pen.Radius, Pen.Surface))
        return;
    if (std::max(DistanceToLine(S.C1, S.P0, S.P3), DistanceToLine(S.C2, S.P0, S.P3)) <= Flatness) {
        Damage.AddCapsule(S.P0, S.P3, Pen.Radius);
        return;
    }
    if (Depth >= MaxFlatteningDepth) {
        Damage.AddRect(
            QRect(QPoint(int(std::floor(Box.Left - Pen.Radius)), int(std::floor(Box.Top - Pen.Radius))),
                  QPoint(int(std::ceil(Box.Right + Pen.Radius)), int(std::ceil(Box.Bottom + Pen.Radius)))));
        return;
    }
    const TPointD A = Mid(S.P0, S.C1), B = Mid(S.C1, S.C2), C = Mid(S.C2, S.P3);
    const TPointD D = Mid(A, B), E = Mid(B, C);
    const TPointD M = Mid(D, E);
    AddCubicBand(Damage, {S.P0, A, D, M}, Pen, Depth + 1);
    AddCubicBand(Damage, {M, E, C, S.P3}, Pen, Depth + 1);
}

void AddPieceBand(TDamageSpans& Damage, const TDrawnPiece& P, const TBandPen& Pen)
{
    switch (P.Piece.Kind) {
    case TPieceKind::Move:
        return;
    case TPieceKind::Line:
        Damage.AddCapsule(P.Start, P.Piece.End, Pen.Radius);
        return;
    case TPieceKind::Cubic:
        AddCubicBand(Damage, {P.Start, P.Piece.C1, P.Piece.C2, P.Piece.End}, Pen, 0);
        return;
    }
}

// The pieces the stroke of the figure draws, as its clipping gives them to the painter. Closed unless a
// segment that is no number leaves a gap.
bool DrawnPieces(const TFigure& Figure, const TBandPen& Pen, std::vector<TPathPiece>& Scratch,
                 std::vector<TDrawnPiece>& Pieces)
{
    Pieces.clear();
    const TPointD Start = ClampToBox(Figure.front().P0, Pen.Reach);
    TPointD At = Start;
    bool Closed = true;
    for (size_t I = 0; I < Figure.size(); ++I) {
        Scratch.clear();
        AppendClippedSegment(Figure[I], Pen.Visible, Pen.Reach, Scratch);
        for (const TPathPiece& Piece : Scratch) {
            Pieces.push_back({Piece, At, int(I)});
            At = Piece.End;
            Closed = Closed && Piece.Kind != TPieceKind::Move;
        }
    }
    if (Closed && !SameBits(At, Start))
        Pieces.push_back({{TPieceKind::Line, {}, {}, Start}, At, ClosingLine});
    return Closed;
}

struct TScratch
{
    std::vector<TPathPiece> Clipped;
    std::vector<TDrawnPiece> Pieces;
};

TScratch& Scratch()
{
    thread_local TScratch Storage;
    return Storage;
}

// Changed(Segment) says which segments differ from the other paint's; a join changes with either piece.
template <typename TChanged>
void AddFigureBand(TDamageSpans& Damage, const TFigure& Figure, const TBandPen& Pen, TChanged Changed)
{
    if (Figure.empty())
        return;
    TScratch& S = Scratch();
    const bool Closed = DrawnPieces(Figure, Pen, S.Clipped, S.Pieces);
    const int Last = int(Figure.size()) - 1;
    auto PieceChanged = [&](const TDrawnPiece& P) {
        return P.Segment == ClosingLine ? Changed(0) || Changed(Last) : Changed(P.Segment);
    };
    auto Join = [&](const TDrawnPiece& In, const TDrawnPiece& Out) {
        if (In.Piece.Kind == TPieceKind::Move || Out.Piece.Kind == TPieceKind::Move)
            return; // a gap: flat caps, within the band
        if ((PieceChanged(In) || PieceChanged(Out)) && !SmoothJoin(In, Out, Pen))
            Damage.AddDisk(Out.Start, Pen.MiterReach);
    };
    for (size_t I = 0; I < S.Pieces.size(); ++I) {
        if (PieceChanged(S.Pieces[I]))
            AddPieceBand(Damage, S.Pieces[I], Pen);
        if (I > 0)
            Join(S.Pieces[I - 1], S.Pieces[I]);
    }
    if (Closed && !S.Pieces.empty())
        Join(S.Pieces.back(), S.Pieces.front());
}

bool Closed(const TFigure& Figure)
{
    return std::all_of(Figure.begin(), Figure.end(), [](const TCubicSegment& S) { return Finite(S); });
}

QRect Whole(QSize Surface)
{
    return QRect(QPoint(0, 0), Surface);
}

} // namespace

void AddStrokeBand(TDamageSpans& Damage, const TDrawingCall& Stroke)
{
    const QSize Surface = Damage.Surface();
    if (!std::isfinite(StrokeReach(Stroke.PenWidth))) {
        Damage.AddRect(Whole(Surface));
        return;
    }
    const TBandPen Pen = PenOf(Stroke, Surface);
    for (const TFigure& Figure : Stroke.Figures)
        AddFigureBand(Damage, Figure, Pen, [](int) { return true; });
}

namespace {

bool Differs(const TDrawingCall& Now, const TDrawingCall& Then)
{
    return Now.Color != Then.Color || !SameBits(Now.PenWidth, Then.PenWidth) ||
           Now.Figures.size() != Then.Figures.size() || !std::isfinite(StrokeReach(Now.PenWidth));
}

bool WhollyChanged(const TFigure& A, const TFigure& B)
{
    if (A.size() != B.size() || Closed(A) != Closed(B))
        return true;
    for (size_t I = 0; I < A.size(); ++I)
        if (SameBits(A[I], B[I]))
            return false;
    return true;
}

} // namespace

bool ChangesWholly(const TDrawingCall& Now, const TDrawingCall& Then)
{
    if (Differs(Now, Then))
        return true;
    for (size_t F = 0; F < Now.Figures.size(); ++F)
        if (!WhollyChanged(Now.Figures[F], Then.Figures[F]))
            return false;
    return true;
}

void AddStrokeChange(TDamageSpans& Damage, const TDrawingCall& Now, const TDrawingCall& Then)
{
    if (Now.Color != Then.Color || !SameBits(Now.PenWidth, Then.PenWidth) ||
        Now.Figures.size() != Then.Figures.size() || !std::isfinite(StrokeReach(Now.PenWidth))) {
        AddStrokeBand(Damage, Now);
        AddStrokeBand(Damage, Then);
        return;
    }
    const TBandPen Pen = PenOf(Now, Damage.Surface());
    for (size_t F = 0; F < Now.Figures.size(); ++F) {
        const TFigure &A = Now.Figures[F], &B = Then.Figures[F];
        if (A.size() != B.size() || Closed(A) != Closed(B)) {
            AddFigureBand(Damage, A, Pen, [](int) { return true; });
            AddFigureBand(Damage, B, Pen, [](int) { return true; });
            continue;
        }
        auto Changed = [&A, &B](int I) { return !SameBits(A[size_t(I)], B[size_t(I)]); };
        AddFigureBand(Damage, A, Pen, Changed);
        AddFigureBand(Damage, B, Pen, Changed);
    }
}
