// Painting figures on the offscreen platform, every comparison timed side by side: the panel's full paint
// beside two peers drawing the same picture and beside one fill of its pixels, over panel sizes from
// 100 x 100 to 3840 x 2160; and the repaint after one drag move beside that fill.

#include "CommandLine.h"
#include "DamageFigures.h"
#include "Interleave.h"
#include "PanelHost.h"
#include "Peers.h"
#include "Plot.h"
#include "Summary.h"
#include "platform/forms/Application.h"
#include "tests/Picture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>

namespace {

// A panel size in pixels. It has no equality operator, so code that looks for a particular size
// compares the Name() strings, and the same string labels the log lines and ends the summary keys.
struct TSize
{
    int Width;
    int Height;
    std::string Name() const { return std::to_string(Width) + "x" + std::to_string(Height); }
};

const TSize DefaultPanel{Picture::PanelSize.width(), Picture::PanelSize.height()};
const TSize LargestPanel{3840, 2160};
// DefaultPanel and LargestPanel must stay in this list: main looks both up among the timed sizes
// and dereferences the result without checking for a miss.
const std::vector<TSize> PlotSizes = {{100, 100},  {160, 140},  {250, 200},   DefaultPanel, {640, 480},
                                      {1024, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, LargestPanel};

constexpr double BatchSeconds = 0.004;
// Rounds for the sizes whose ratios reach the summary; the remaining plot sizes make do with
// PlotRounds to keep the whole run shorter.
constexpr int HeadlineRounds = 41;
constexpr int PlotRounds = 15;

// These values index PainterNames, the contestants and their timings, and the plot's colours and
// series. A new painter goes before PainterCount and needs an entry at the same position in each
// of those lists.
enum TPainter
{
    Ours,
    WithQPainter,
    WithCairo,
    Fill,
    PainterCount
};

const char* const PainterNames[PainterCount] = {"ours", "QPainter", "Cairo", "fill"};

struct TPaintTimes
{
    TSize Size;
    std::vector<std::vector<double>> PerRound; // [painter][round], seconds
    // Cleared when our paint fails its check. The times stay in PerRound for the log and the plot,
    // but both ratio functions then return NaN.
    bool Verified = true;
};

// Walks A's width and height over both images, so B must be at least as large, and both must hold
// 32-bit pixels. The whole pixel is compared, alpha included, and each mismatch adds one.
size_t DifferentPixels(const QImage& A, const QImage& B)
{
    size_t Count = 0;
    for (int Y = 0; Y < A.height(); ++Y) {
        const QRgb* RowA = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
        const QRgb* RowB = reinterpret_cast<const QRgb*>(B.constScanLine(Y));
        for (int X = 0; X < A.width(); ++X)
            Count += RowA[X] != RowB[X];
    }
    return Count;
}

// Works as a coverage test because PaintedOnCleared starts from alpha 0: a pixel the painter never
// touched is still transparent, so one such pixel makes this false.
bool Opaque(const QImage& Image)
{
    for (int Y = 0; Y < Image.height(); ++Y) {
        const QRgb* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
        if (!std::all_of(Row, Row + Image.width(), [](QRgb Pixel) { return qAlpha(Pixel) == 255; }))
            return false;
    }
    return true;
}

// The painter runs once on a cleared image; what it leaves must be the whole picture.
QImage PaintedOnCleared(QImage& Image, const std::function<void()>& Paint)
{
    Image.fill(0);
    Paint();
    // The deep copy gives the snapshot its own pixels. Returning Image itself would share them,
    // and the next paint into Image would then first have to detach to a new buffer.
    return Image.copy();
}

// All four contestants draw into the same Image, so they write to the same memory in the same
// pixel format. Our picture is captured before and after the timing, and the first capture also
// serves as the reference the peers' pixels are counted against.
TPaintTimes TimePaints(TSize Size, int Rounds)
{
    // The curve's points are shared state that a drag changes, so each measurement starts by
    // putting them back; otherwise sizes would be timed on different pictures.
    ResetCurvePoints();
    TPanelHost Host(Size.Width, Size.Height);
    QImage Image(Size.Width, Size.Height, QImage::Format_ARGB32_Premultiplied);
    TCairoPeer Cairo(Image);
    QWidget* Panel = Host.Panel->Widget();
    // The order must follow TPainter, since the calls and their times are later picked by that
    // index. The lambdas capture by reference, so Image, Cairo and Panel must outlive the timing.
    const std::vector<TContestant> Contestants = {
        {PainterNames[Ours], [&] { Panel->render(&Image); }},
        {PainterNames[WithQPainter], [&] { PaintWithQPainter(Image); }},
        {PainterNames[WithCairo], [&] { Cairo.Paint(); }},
        {PainterNames[Fill], [&] { Image.fill(Picture::White); }},
    };

    TPaintTimes Result{Size, {}};
    const QImage OursBefore = PaintedOnCleared(Image, Contestants[Ours].Call);
    Result.PerRound = TimeInterleaved(Contestants, Rounds, BatchSeconds);
    // A layer that skipped repeated paints of the same picture would be timed doing nothing: the same call
    // after the timing, on a cleared image, must still paint all of it.
    const QImage OursAfter = PaintedOnCleared(Image, Contestants[Ours].Call);
    // The comparison catches a paint that changed or was skipped after the timing; the opacity
    // test catches a gap present in both captures, which would compare equal. Testing the first
    // capture is enough, because the second is known to match it.
    if (OursAfter != OursBefore || !Opaque(OursBefore)) {
        std::printf("%s: our paint left pixels unpainted; its times are not counted\n", Size.Name().c_str());
        Result.Verified = false;
    }
    std::printf("%-10s paint, us per call (median of %d rounds):", Size.Name().c_str(), Rounds);
    for (int P = 0; P < PainterCount; ++P)
        std::printf("  %s %.1f", PainterNames[P], Median(Result.PerRound[size_t(P)]) * 1e6);
    // Rasterisers may disagree on a pixel where an edge runs through its centre.
    std::printf("; pixels unlike ours:");
    // Each peer paints once more on a cleared image, so what it shows is its own work and not what
    // the previous painter left.
    for (TPainter Peer : {WithQPainter, WithCairo})
        std::printf(" %s %zu", PainterNames[Peer],
                    DifferentPixels(OursBefore, PaintedOnCleared(Image, Contestants[Peer].Call)));
    std::printf("\n");
    return Result;
}

// Above 1.0 our paint is slower than the better peer. An unverified paint gives NaN, so an
// incomplete picture cannot earn a good ratio.
double PaintVsBestPeer(const TPaintTimes& Times)
{
    if (!Times.Verified)
        return NAN;
    return MedianRatioToBest(Times.PerRound[Ours],
                             {&Times.PerRound[WithQPainter], &Times.PerRound[WithCairo]});
}

double PaintVsFill(const TPaintTimes& Times)
{
    return Times.Verified ? MedianRatioToBest(Times.PerRound[Ours], {&Times.PerRound[Fill]}) : NAN;
}

// Runs the event loop by hand for at least the given time, since this program never calls exec().
// Showing and exposing a window depend on events being processed.
void Settle(int Milliseconds)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < Milliseconds)
        QCoreApplication::processEvents();
}

// Alpha is masked off so that only the colour counts. A point outside the image gives false before
// pixel() is asked for it.
bool IsBlack(const QImage& Image, QPoint At)
{
    return Image.rect().contains(At) && (Image.pixel(At) & RGB_MASK) == (Picture::Black & RGB_MASK);
}

// The repaint after one move of a held point, in a shown window whose every repaint paints and flushes,
// beside one fill of a buffer the panel's size. Returns the median ratio, or NaN when the screen does not
// show the point where the last move put it.
double MoveRepaintVsFill(TSize Size)
{
    ResetCurvePoints();
    TPanelHost Host(Size.Width, Size.Height);
    Host.Form->Show();
    QWidget* Window = Host.Form->Widget();
    QWidget* Surface = Host.Panel->Widget();
    Settle(300);
    // A window is kept within the desktop: on a screen too small for it, part of the panel is never painted.
    const QRect PanelOnWindow(Surface->mapTo(Window, QPoint(0, 0)), Surface->size());
    // All three conditions guard the comparison with a fill of the full size: a hidden, resized or
    // cut-off panel would repaint fewer pixels and look cheaper than it is.
    if (!Window->windowHandle()->isExposed() || Surface->size() != QSize(Size.Width, Size.Height) ||
        !Window->rect().contains(PanelOnWindow)) {
        std::printf("%s: the window does not show the whole panel (is the offscreen screen large enough?)\n",
                    Size.Name().c_str());
        return NAN;
    }
    // sendEvent delivers at once and returns after the handler has run, so the handler's work
    // falls inside the timed call. A posted event would only be queued.
    auto Send = [Surface](QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
        QMouseEvent Event(Type, QPointF(At), Surface->mapToGlobal(QPointF(At)), Button, Buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(Surface, &Event);
    };
    const QPoint Start(CurvePoints[0].X, CurvePoints[0].Y);
    // The button goes down once, before the timing, and stays down through all the timed moves, so
    // neither press nor release is part of the figures.
    Send(QEvent::MouseButtonPress, Start, Qt::LeftButton, Qt::LeftButton);
    // One pixel a move, diagonally out and back, as a slow hand moves.
    int Step = 0;
    QPoint Last = Start;
    // Step runs through 0 to 39 and Offset rises and falls with it: steps 19, 20 and 21 give 19,
    // 20 and 19, step 39 gives 1 and step 0 gives 0. Neighbouring offsets always differ by one, so
    // no move repeats the previous position, and the point stays within 20 pixels of Start.
    auto Move = [&] {
        Step = (Step + 1) % 40;
        const int Offset = Step < 20 ? Step : 40 - Step;
        Last = Start + QPoint(Offset, Offset);
        Send(QEvent::MouseMove, Last, Qt::NoButton, Qt::LeftButton);
    };
    QImage Buffer(Size.Width, Size.Height, QImage::Format_ARGB32_Premultiplied);
    const auto PerRound = TimeInterleaved({{"move", Move}, {"fill", [&] { Buffer.fill(Picture::White); }}},
                                          HeadlineRounds, BatchSeconds);
    // Checks the point itself, while the grabbed pixel checks the screen; both are needed, since
    // the point could move without the window being repainted.
    const bool Moved = CurvePoints[0].X == Last.x() && CurvePoints[0].Y == Last.y();
    // Grabbed before the release, so the picture is what the last move left and not the result of
    // a repaint the release might cause.
    const QImage Shown = QGuiApplication::primaryScreen()->grabWindow(Window->winId()).toImage();
    // Last is in panel coordinates and the grab covers the whole window, so the panel's origin is
    // added.
    const QPoint OnWindow = Last + Picture::PanelOrigin;
    Send(QEvent::MouseButtonRelease, Last, Qt::LeftButton, Qt::NoButton);
    std::printf("%-10s move repaint %.1f us, fill %.1f us per call (median of %d rounds)\n",
                Size.Name().c_str(), Median(PerRound[0]) * 1e6, Median(PerRound[1]) * 1e6, HeadlineRounds);
    if (!Moved || !IsBlack(Shown, OnWindow)) {
        std::printf("%s: the last move's handle is not on the window's pixels\n", Size.Name().c_str());
        return NAN;
    }
    return MedianRatioToBest(PerRound[0], {&PerRound[1]});
}

// Draws one series per painter with one point per size, in the order of All, which the labels
// follow too. The horizontal value is the pixel count, 10000 for 100x100, and the vertical one is
// the median in milliseconds.
void SavePlot(const std::vector<TPaintTimes>& All, const std::string& Path)
{
    const QColor Colors[PainterCount] = {QColor(0xd62728), QColor(0x1f77b4), QColor(0x2ca02c),
                                         QColor(0x7f7f7f)};
    std::vector<TSeries> Series;
    for (int P = 0; P < PainterCount; ++P) {
        TSeries S{PainterNames[P], Colors[P], {}};
        for (const TPaintTimes& Times : All)
            S.Points.push_back(
                {double(Times.Size.Width) * Times.Size.Height, Median(Times.PerRound[size_t(P)]) * 1e3});
        Series.push_back(S);
    }
    Series[Ours].Name = QStringLiteral("ours (full paint)");
    Series[WithQPainter].Name = QStringLiteral("plain QPainter");
    Series[WithCairo].Name = QStringLiteral("Cairo, no antialiasing");
    Series[Fill].Name = QStringLiteral("one fill of the pixels");
    std::vector<QString> Labels;
    for (const TPaintTimes& Times : All)
        Labels.push_back(QString::fromStdString(Times.Size.Name()));
    const QString Title = QStringLiteral("Full paint of the panel against its size (%1 cores)")
                              .arg(std::thread::hardware_concurrency());
    if (!PlotPaintTimes(Series, Labels, Title).save(QString::fromStdString(Path)))
        std::printf("could not write %s\n", Path.c_str());
    else
        std::printf("plot: %s\n", Path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering makes each finished line appear at once even when the output goes to a file,
    // where it would otherwise wait for a full buffer.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TPlatform Platform(argc, argv);
    const std::string SummaryPath = Argument(argc, argv, "--summary", "paint-summary.txt");
    const std::string PlotPath = Argument(argc, argv, "--plot", "paint-by-size.png");
    if (Flag(argc, argv, "--moves-only")) {
        for (const auto& [Width, Height, Spread] :
             {std::tuple{354, 292, false}, std::tuple{3840, 2160, true}, std::tuple{7680, 4320, true}})
            for (TMoves Moves : {TMoves::DragPath, TMoves::OnePixel})
                MeasureMoves(Width, Height, Spread, Moves);
        return 0;
    }

    // The full paints at the two sizes the summary names, and their ratios, for the log alone.
    if (Flag(argc, argv, "--paints-only")) {
        for (TSize Size : {DefaultPanel, LargestPanel}) {
            const TPaintTimes Times = TimePaints(Size, HeadlineRounds);
            std::printf("%-10s paint_vs_best_peer %.3f, paint_vs_fill %.3f\n", Size.Name().c_str(),
                        PaintVsBestPeer(Times), PaintVsFill(Times));
        }
        return 0;
    }

    std::vector<TPaintTimes> All;
    for (TSize Size : PlotSizes) {
        // For example, 640x480 gets 15 rounds and 3840x2160 gets 41.
        const bool Headline = Size.Name() == DefaultPanel.Name() || Size.Name() == LargestPanel.Name();
        All.push_back(TimePaints(Size, Headline ? HeadlineRounds : PlotRounds));
    }
    const double MoveVsFill = MoveRepaintVsFill(LargestPanel);
    MoveRepaintVsFill(DefaultPanel); // for the log: how a move costs at the default size
    const TDamageFigures StartMoves =
        MeasureMoves(DefaultPanel.Width, DefaultPanel.Height, false, TMoves::DragPath);
    const TDamageFigures SpreadMoves =
        MeasureMoves(LargestPanel.Width, LargestPanel.Height, true, TMoves::DragPath);
    const TDamageFigures SpreadMoves8K = MeasureMoves(7680, 4320, true, TMoves::DragPath);
    const TDamageFigures SpreadSteps =
        MeasureMoves(LargestPanel.Width, LargestPanel.Height, true, TMoves::OnePixel);
    const TDamageFigures SpreadSteps8K = MeasureMoves(7680, 4320, true, TMoves::OnePixel);
    SavePlot(All, PlotPath);

    // Returns a copy of the entry; the const references below keep those copies alive until main
    // ends.
    auto TimesAt = [&All](TSize Size) {
        return *std::find_if(All.begin(), All.end(),
                             [Size](const TPaintTimes& T) { return T.Size.Name() == Size.Name(); });
    };
    const TPaintTimes& Default = TimesAt(DefaultPanel);
    const TPaintTimes& Largest = TimesAt(LargestPanel);
    TSummary Summary(SummaryPath);
    Summary.Add("paint_vs_best_peer_" + Default.Size.Name(), PaintVsBestPeer(Default),
                {{TBound::AtMost, 1.0}});
    Summary.Add("paint_vs_best_peer_" + Largest.Size.Name(), PaintVsBestPeer(Largest),
                {{TBound::AtMost, 1.0}});
    Summary.Add("paint_vs_fill_" + Largest.Size.Name(), PaintVsFill(Largest), {{TBound::AtMost, 1.1}});
    // A move may cost at most a twentieth of a fill: against a fill of 2000 us, 100 us is the
    // limit.
    Summary.Add("move_repaint_vs_fill_" + Largest.Size.Name(), MoveVsFill, {{TBound::AtMost, 0.05}});
    Summary.Add("spread_painted_px_per_changed_px", SpreadMoves.PaintedPerChanged, {{TBound::AtMost, 3.0}});
    Summary.Add("spread_painted_px_per_changed_px_7680x4320", SpreadMoves8K.PaintedPerChanged,
                {{TBound::AtMost, 3.0}});
    // The one-pixel figures are recorded without a bound, unlike those of the drag path above.
    Summary.Add("spread_painted_px_per_changed_px_1px", SpreadSteps.PaintedPerChanged);
    Summary.Add("spread_painted_px_per_changed_px_7680x4320_1px", SpreadSteps8K.PaintedPerChanged);
    Summary.Add("spread_move_us_3840x2160", SpreadMoves.MoveMicroseconds);
    Summary.Add("spread_move_us_7680x4320", SpreadMoves8K.MoveMicroseconds);
    // Takes the worst of the five runs and not their mean, so a single run that allocates shows:
    // 0, 0, 0, 2, 0 gives 2 and misses the bound of exactly 0.
    double Allocations = 0, LibraryAllocations = 0;
    for (const TDamageFigures* F : {&StartMoves, &SpreadMoves, &SpreadMoves8K, &SpreadSteps, &SpreadSteps8K}) {
        Allocations = std::max(Allocations, F->OurAllocationsPerMove);
        LibraryAllocations = std::max(LibraryAllocations, F->LibraryAllocationsPerMove);
    }
    Summary.Add("allocations_per_move", Allocations, {{TBound::Exactly, 0}});
    Summary.Add("allocations_per_move_inside_qt", LibraryAllocations);
    return 0;
}
