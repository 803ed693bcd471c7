// Painting and dragging, each on its own: our paint, the peers drawing the same picture without our
// layer, filling the panel's pixels once (the floor no paint can go under), a drag step, the geometry.

#include "PanelHost.h"
#include "Peers.h"
#include "platform/drawing/Spline.h"
#include "platform/forms/Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cfloat>
#include <memory>

namespace {

// The panel's whole paint, into an image of its size.
void PanelPaint(benchmark::State& State)
{
    TPanelHost Host(int(State.range(0)), int(State.range(1)));
    Host.Panel->SetCurveTension(State.range(2) ? FLT_MAX : 0.5f);
    QImage Image(int(State.range(0)), int(State.range(1)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        Host.Panel->Widget()->render(&Image);
        benchmark::DoNotOptimize(Image.constBits());
    }
}

// The peers alone: plain QPainter and Cairo drawing the same picture, with no layer between.
void QtPeerPaint(benchmark::State& State)
{
    QImage Image(int(State.range(0)), int(State.range(1)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        PaintWithQPainter(Image);
        benchmark::DoNotOptimize(Image.constBits());
    }
}

void CairoPeerPaint(benchmark::State& State)
{
    QImage Image(int(State.range(0)), int(State.range(1)), QImage::Format_ARGB32_Premultiplied);
    TCairoPeer Peer(Image);
    for (auto _ : State) {
        Peer.Paint();
        benchmark::DoNotOptimize(Image.constBits());
    }
}

// Touching every pixel once: the floor under any paint of the whole panel.
void FloorFill(benchmark::State& State)
{
    QImage Image(int(State.range(0)), int(State.range(1)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        Image.fill(0xFFFFFFFF);
        benchmark::DoNotOptimize(Image.constBits());
    }
}

// One move of a dragged point, handler and synchronous repaint included.
void DragMove(benchmark::State& State)
{
    ResetCurvePoints();
    TPanelHost Host(354, 292);
    Host.Form->Show();
    QWidget* Surface = Host.Panel->Widget();
    // Exposed, so that each repaint really paints and flushes.
    QElapsedTimer Settle;
    Settle.start();
    while (Settle.elapsed() < 200)
        QCoreApplication::processEvents();
    auto Send = [Surface](QEvent::Type Type, QPointF At, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
        QMouseEvent Event(Type, At, Surface->mapToGlobal(At), Button, Buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(Surface, &Event);
    };
    Send(QEvent::MouseButtonPress, QPointF(150, 50), Qt::LeftButton, Qt::LeftButton);
    // Every move goes somewhere new, and each one counts only if the point went there.
    int Step = 0;
    int64_t Moved = 0;
    for (auto _ : State) {
        Step = Step % 100 + 1;
        Send(QEvent::MouseMove, QPointF(150 + Step, 50 + Step), Qt::NoButton, Qt::LeftButton);
        Moved += CurvePoints[0].X == 150 + Step && CurvePoints[0].Y == 50 + Step;
    }
    // The share of moves that moved the point: 1 when dragging works.
    State.counters["moved"] = benchmark::Counter(double(Moved), benchmark::Counter::kAvgIterations);
    Send(QEvent::MouseButtonRelease, QPointF(150, 50), Qt::LeftButton, Qt::NoButton);
}

// The curve's geometry alone: segments and the cut, for a tension near and one far beyond any screen.
void SplineAndCut(benchmark::State& State)
{
    const float Tension = State.range(0) ? FLT_MAX : 0.5f;
    const TBoxD Visible{-52, -52, 406, 344};
    std::vector<TPathPiece> Pieces;
    for (auto _ : State) {
        Pieces.clear();
        for (const TCubicSegment& S : ClosedCardinalSegments(CurvePoints, CurvePointCount, Tension))
            AppendClippedSegment(S, Visible, ReachAround(Visible), Pieces);
        benchmark::DoNotOptimize(Pieces.data());
    }
}

} // namespace

BENCHMARK(PanelPaint)
    ->Args({354, 292, 0})
    ->Args({354, 292, 1})
    ->Args({3830, 2115, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(QtPeerPaint)->Args({354, 292})->Args({3830, 2115})->Unit(benchmark::kMicrosecond);
BENCHMARK(CairoPeerPaint)->Args({354, 292})->Args({3830, 2115})->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorFill)->Args({354, 292})->Args({3830, 2115})->Unit(benchmark::kMicrosecond);
BENCHMARK(DragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplineAndCut)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    TPlatform Platform(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
