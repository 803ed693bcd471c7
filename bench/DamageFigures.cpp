#include "DamageFigures.h"

#include "AllocationCounter.h"
#include "DragPath.h"
#include "Interleave.h"
#include "Summary.h"
#include "curve/CurvePanel.h"
#include "curve/CurvePoints.h"
#include "curve/Handles.h"
#include "platform/drawing/DeviceContext.h"
#include "platform/drawing/DisplayList.h"
#include "platform/drawing/StrokeCoverage.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace {

constexpr int Moves = 200;
constexpr int Rounds = 21;
constexpr double BatchSeconds = 0.004;

// The panel recorded as its window records it for a repaint, into a list kept from one move to the next.
class TRecordedPanel : public TMyPanel
{
public:
    using TMyPanel::TMyPanel;
    int GrabSize() const { return FGrabSize; }
    void RecordInto(TDisplayList& List, QSize Surface)
    {
        List.Reset(Surface);
        TDeviceContext DC{.Width = Surface.width(), .Height = Surface.height(), .Recording = &List};
        PaintWindow(&DC);
    }
};

long Area(const QRegion& Region)
{
    long Sum = 0;
    for (const QRect& R : Region)
        Sum += long(R.width()) * R.height();
    return Sum;
}

long DifferentPixels(const QImage& A, const QImage& B)
{
    long Count = 0;
    for (int Y = 0; Y < A.height(); ++Y) {
        const QRgb* RowA = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
        const QRgb* RowB = reinterpret_cast<const QRgb*>(B.constScanLine(Y));
        if (std::memcmp(RowA, RowB, size_t(A.width()) * sizeof(QRgb)) == 0)
            continue;
        for (int X = 0; X < A.width(); ++X)
            Count += RowA[X] != RowB[X];
    }
    return Count;
}

// How repaints went before they followed the band: the stroke's whole control box, old and new, and the
// moved handle's square, old and new.
QRegion BoxDamage(const TPoint (&Last)[CurvePointCount], float Tension, QSize Surface, int GrabSize)
{
    QRegion Result;
    for (const TPoint* Points : {static_cast<const TPoint*>(Last), static_cast<const TPoint*>(CurvePoints)}) {
        const TDrawingCall Stroke{.Kind = TDrawingCall::Stroke,
                                  .Color = 0xFFFF0000,
                                  .PenWidth = 5,
                                  .Figures = {ClosedCardinalSegments(Points, CurvePointCount, Tension)}};
        Result += TouchedBounds(Stroke, Surface);
        const TRect Handle = HandleOutline(Points[0], GrabSize);
        Result += QRect(Handle.Left, Handle.Top, Handle.Width(), Handle.Height());
    }
    return Result;
}

// Along the drag benchmark's path, or one pixel a move diagonally out and back, as a slow hand moves.
struct TDrag
{
    TPoint Start;
    TMoves Moves;
    int Step = 0;
    void Next()
    {
        if (Moves == TMoves::DragPath) {
            Step = (Step + 1) % TPath::Count;
            const TPixel At = TPath::At(Step);
            CurvePoints[0] = {At.X, At.Y};
            return;
        }
        Step = (Step + 1) % 40;
        const int Offset = Step < 20 ? Step : 40 - Step;
        CurvePoints[0] = {Start.X + Offset, Start.Y + Offset};
    }
};

double ResidentMegabytes()
{
    std::ifstream Statm("/proc/self/statm");
    double Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * 4096.0 / (1 << 20);
}

// Until the picture the strokes' pixels are found in has given its memory back, as after a drag.
bool Rest()
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!CoverageMemoryGivenBack() && std::chrono::steady_clock::now() < Deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return CoverageMemoryGivenBack();
}

template <typename TMove> void MeasureRest(const std::string& Name, TMove Move)
{
    constexpr int Times = 3;
    std::vector<double> Microseconds;
    double Before = 0, After = 0;
    for (int I = 0; I < Times; ++I) {
        for (int J = 0; J < 20; ++J)
            Move();
        Before = ResidentMegabytes();
        if (!Rest()) {
            std::printf("%-16s the picture's memory did not go back at rest\n", Name.c_str());
            return;
        }
        After = ResidentMegabytes();
        const auto Start = std::chrono::steady_clock::now();
        Move();
        Microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - Start).count());
    }
    std::sort(Microseconds.begin(), Microseconds.end());
    std::printf("%-16s at rest the process goes from %.1f to %.1f MB resident; the move after: %.1f us\n",
                Name.c_str(), Before, After, Microseconds[Times / 2]);
}

} // namespace

TDamageFigures MeasureMoves(int Width, int Height, bool Spread, TMoves Kind)
{
    const QSize Surface(Width, Height);
    TDamageFigures Result;
    Result.Name = std::string(Spread ? "spread " : "start ") + std::to_string(Width) + "x" +
                  std::to_string(Height) + (Kind == TMoves::DragPath ? " path" : " 1px");
    std::copy(std::begin(CurveStartPoints), std::end(CurveStartPoints), CurvePoints);
    if (Spread) {
        CurvePoints[1] = {Width - 50, 50};
        CurvePoints[2] = {Width - 50, Height - 50};
        CurvePoints[3] = {50, Height - 50};
    }
    TRecordedPanel Panel(nullptr);
    Panel.SetCurveTension(0.5f); // as the window's spin box starts
    TDrag Drag{CurvePoints[0], Kind};
    TDisplayList Last(Surface), Now(Surface), Reference(Surface);
    Panel.RecordInto(Last, Surface);
    QImage Shown(Surface, QImage::Format_ARGB32_Premultiplied),
        Full(Surface, QImage::Format_ARGB32_Premultiplied),
        LastFull(Surface, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter Painter(&Shown);
        Last.Draw(Painter);
    }
    LastFull = Shown.copy();
    auto Repaint = [&](const QRegion& Changed) {
        QPainter Painter(&Shown);
        Painter.setClipRegion(Changed);
        Now.Draw(Painter);
    };
    // As the presenters do: the painting clipped to the fine region (the coarse one goes to the screen).
    auto Move = [&] {
        Drag.Next();
        Panel.RecordInto(Now, Surface);
        Repaint(Now.ChangesSince(Last).Fine);
        std::swap(Now, Last);
    };

    // What a repaint paints against what differs, each frame checked against a full paint.
    long Painted = 0, Changed = 0, BoxPainted = 0;
    bool Exact = true;
    for (int I = 0; I < Moves; ++I) {
        TPoint Before[CurvePointCount];
        std::copy(std::begin(CurvePoints), std::end(CurvePoints), Before);
        Drag.Next();
        Panel.RecordInto(Now, Surface);
        const QRegion Region = Now.ChangesSince(Last).Fine;
        Repaint(Region);
        // From a list no comparison has looked at, so that every call is drawn afresh.
        Panel.RecordInto(Reference, Surface);
        {
            QPainter Painter(&Full);
            Reference.Draw(Painter);
        }
        Exact = Exact && DifferentPixels(Shown, Full) == 0;
        Painted += Area(Region);
        BoxPainted += Area(BoxDamage(Before, Panel.CurveTension(), Surface, Panel.GrabSize()));
        Changed += DifferentPixels(LastFull, Full);
        std::swap(LastFull, Full);
        std::swap(Now, Last);
    }
    Result.PaintedPerMove = double(Painted) / Moves;
    Result.ChangedPerMove = double(Changed) / Moves;
    Result.BoxPaintedPerMove = double(BoxPainted) / Moves;
    Result.PaintedPerChanged = Exact && Changed > 0 ? double(Painted) / double(Changed) : NAN;
    if (!Exact)
        std::printf("%s: a repaint did not give a full paint's picture\n", Result.Name.c_str());

    // A steady drag: the lists, the path and the drawing objects are warm, and the damage's working
    // memory has grown to the largest of the drag's moves (along the whole path where it follows that).
    for (int I = 0; I < (Kind == TMoves::DragPath ? TPath::Count : 50); ++I)
        Move();
    AllocationCounter::Start();
    for (int I = 0; I < Moves; ++I)
        Move();
    const AllocationCounter::TCounts Counts = AllocationCounter::Stop();
    Result.OurAllocationsPerMove = double(Counts.Ours) / Moves;
    Result.LibraryAllocationsPerMove = double(Counts.Libraries) / Moves;
    std::printf("%-16s allocations a move: ours %.2f, in libraries %.2f:\n", Result.Name.c_str(),
                Result.OurAllocationsPerMove, Result.LibraryAllocationsPerMove);
    AllocationCounter::PrintLibraryCallers(stdout, Moves);

    // Time a move takes, repainting the band or, as before, the boxes.
    auto BoxMove = [&] {
        TPoint Before[CurvePointCount];
        std::copy(std::begin(CurvePoints), std::end(CurvePoints), Before);
        Drag.Next();
        Panel.RecordInto(Now, Surface);
        Repaint(BoxDamage(Before, Panel.CurveTension(), Surface, Panel.GrabSize()));
        std::swap(Now, Last);
    };
    const auto PerRound = TimeInterleaved({{"band", Move}, {"box", BoxMove}}, Rounds, BatchSeconds);
    Result.MoveMicroseconds = Median(PerRound[0]) * 1e6;
    Result.BoxMoveMicroseconds = Median(PerRound[1]) * 1e6;
    std::printf("%-16s a move paints %.0f px (box: %.0f), %.0f differ: %.2f painted a changed pixel; "
                "%.1f us a move (box: %.1f us)\n",
                Result.Name.c_str(), Result.PaintedPerMove, Result.BoxPaintedPerMove, Result.ChangedPerMove,
                Result.PaintedPerChanged, Result.MoveMicroseconds, Result.BoxMoveMicroseconds);
    // The drag paused until the painting rests, then going on.
    if (Spread)
        MeasureRest(Result.Name, Move);
    std::copy(std::begin(CurveStartPoints), std::end(CurveStartPoints), CurvePoints);
    return Result;
}
