// Painting and dragging, side by side with Qt stroking the same curve itself (the peer) and with
// filling the panel's pixels once (the floor no paint can go under).

#include "curve/CurvePanel.h"
#include "curve/CurvePoints.h"
#include "platform/forms/Application.h"
#include "platform/drawing/Spline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cfloat>
#include <memory>

namespace {

TFormDefinition HostDefinition(int Width, int Height)
{
    TFormDefinition Definition;
    Definition.ClientWidth = Width + 10;
    Definition.ClientHeight = Height + 45;
    return Definition;
}

struct THost
{
    THost(int Width, int Height) : Form(std::make_unique<TForm>(nullptr, HostDefinition(Width, Height)))
    {
        Panel = new TMyPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(5, 35, Width, Height);
    }
    std::unique_ptr<TForm> Form;
    TMyPanel* Panel;
};

// The panel's whole paint, into an image of its size.
void PanelPaint(benchmark::State& State)
{
    THost Host(int(State.range(0)), int(State.range(1)));
    Host.Panel->SetCurveTension(State.range(2) ? FLT_MAX : 0.5f);
    QImage Image(int(State.range(0)), int(State.range(1)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        Host.Panel->Widget()->render(&Image);
        benchmark::DoNotOptimize(Image.constBits());
    }
}

// Qt alone: the same clear, curve and handles, with no layer between.
void QtPeerPaint(benchmark::State& State)
{
    QImage Image(int(State.range(0)), int(State.range(1)), QImage::Format_ARGB32_Premultiplied);
    QPen Pen(Qt::red, 5.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QPen HandlePen(Qt::black, 2.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    for (auto _ : State) {
        QPainter Painter(&Image);
        Painter.fillRect(Image.rect(), Qt::white);
        Painter.translate(0.5, 0.5);
        QPainterPath Path(QPointF(CurvePoints[0].X, CurvePoints[0].Y));
        for (const TCubicSegment& S : ClosedCardinalSegments(CurvePoints, CurvePointCount, 0.5f))
            Path.cubicTo(S.C1.X, S.C1.Y, S.C2.X, S.C2.Y, S.P3.X, S.P3.Y);
        Path.closeSubpath();
        Painter.strokePath(Path, Pen);
        for (const TPoint& P : CurvePoints) {
            QPainterPath Square;
            Square.addRect(P.X - 4, P.Y - 4, 8, 8);
            Painter.strokePath(Square, HandlePen);
            Painter.fillRect(QRect(P.X - 4, P.Y - 4, 8, 8), Qt::black);
        }
        Painter.end();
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
    std::copy(std::begin(CurveStartPoints), std::end(CurveStartPoints), CurvePoints);
    THost Host(354, 292);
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
    int Step = 0;
    for (auto _ : State) {
        Step = (Step + 1) % 100;
        Send(QEvent::MouseMove, QPointF(150 + Step, 50 + Step), Qt::NoButton, Qt::LeftButton);
    }
    State.counters["moved"] = CurvePoints[0].X != 150 || CurvePoints[0].Y != 50;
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
