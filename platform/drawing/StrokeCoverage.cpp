#include "platform/drawing/StrokeCoverage.h"

#include "platform/Types.h"
#include "platform/drawing/Stroke.h"
#include "platform/drawing/ZeroedPages.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using TSpan = TDamageSpans::TSpan;

// A surface-sized picture the strokes are drawn into, blank outside the call that draws one. Its pages
// come from the system zeroed and arrive as the strokes first touch them: memory along the curves drawn,
// up to the whole area once a drag has been everywhere. Once the painting rests it gives them back,
// blank as they are, and keeps its addresses: a drag pays for them again only where it draws, and
// nothing is allocated or freed while it goes on. 32 bits a pixel: the raster engine draws other
// formats through conversions that cost several times the stroke.
class TScratch
{
public:
    ~TScratch() { delete FRest; }

    QImage& For(QSize Surface)
    {
        if (FImage.size() != Surface) {
            FImage = QImage();
            FPixels.reset();
            const size_t Bytes = size_t(Surface.width()) * size_t(Surface.height()) * sizeof(QRgb);
            FPixels = std::make_unique<TZeroedPages>(Bytes);
            FImage = QImage(FPixels->Data(), Surface.width(), Surface.height(),
                            qsizetype(Surface.width()) * qsizetype(sizeof(QRgb)),
                            QImage::Format_ARGB32_Premultiplied);
        }
        Used();
        return FImage;
    }

    bool GivenBack() const { return !FHeld; }

private:
    // The rest is seen by a timer of the application's thread, started at the first stroke after a
    // rest and stopped once the pages are back: a tick that finds no stroke drawn since the one before
    // starts giving them back. Between its ticks a drag only sets a flag. A thread without the
    // application's event loop keeps its pages.
    void Used()
    {
        FHeld = true;
        FUsedSinceTick = true;
        if (FRest && FRest->isActive())
            return;
        QCoreApplication* const Application = QCoreApplication::instance();
        if (!Application || Application->thread() != QThread::currentThread())
            return;
        if (!FRest) {
            FRest = new QTimer(Application);
            QObject::connect(FRest, &QTimer::timeout, FRest, [this] { Tick(); });
        }
        FRest->start(RestTick);
    }

    // A whole picture's pages take the system some milliseconds a hundred megabytes to take back: they
    // go a slice at each turn of the event loop, so that a move which comes meanwhile waits for one
    // slice at most. Such a move ends the rest; the slices given back so far stay blank and cost the
    // next rest next to nothing.
    void Tick()
    {
        if (std::exchange(FUsedSinceTick, false)) {
            if (FGivenBack != 0) {
                FGivenBack = 0;
                FRest->start(RestTick);
            }
            return;
        }
        if (FGivenBack == 0)
            FRest->start(0);
        const size_t Size = FPixels ? FPixels->Size() : 0;
        if (FGivenBack < Size) {
            const size_t Bytes = std::min(Slice, Size - FGivenBack);
            FPixels->GiveBack(FGivenBack, Bytes);
            FGivenBack += Bytes;
        }
        if (FGivenBack >= Size) {
            FRest->stop();
            FGivenBack = 0;
            FHeld = false;
        }
    }

    static constexpr std::chrono::milliseconds RestTick{250};
    static constexpr size_t Slice = size_t(8) << 20;
    std::unique_ptr<TZeroedPages> FPixels;
    QImage FImage;
    QPointer<QTimer> FRest;
    bool FHeld = false;
    bool FUsedSinceTick = false;
    size_t FGivenBack = 0; // of the pages, while they go back
};

TScratch& Scratch()
{
    thread_local TScratch Storage;
    return Storage;
}

constexpr ARGB Opaque = 0xFF000000;

QRect Bounds(std::span<const TSpan> Band)
{
    int Left = Band.front().Left, Right = Band.front().Right;
    for (const TSpan& Span : Band) {
        Left = std::min(Left, Span.Left);
        Right = std::max(Right, Span.Right);
    }
    return QRect(QPoint(Left, Band.front().Row), QPoint(Right - 1, Band.back().Row));
}

// Blank pixels are skipped four at a time: a box's rows are mostly blank.
int FirstCovered(const QRgb* Row, int From, int To)
{
    while (From + 4 <= To) {
        uint64_t Pair[2];
        std::memcpy(Pair, Row + From, sizeof Pair);
        if ((Pair[0] | Pair[1]) != 0)
            break;
        From += 4;
    }
    while (From < To && Row[From] == 0)
        ++From;
    return From;
}

// Reads the covered runs within the band and blanks them again for the next stroke.
void TakeCovered(QImage& Picture, std::span<const TSpan> Band, TCoverage& Covered)
{
    uchar* const Pixels = Picture.bits();
    const size_t RowBytes = size_t(Picture.bytesPerLine());
    for (const TSpan& Span : Band) {
        QRgb* Row = reinterpret_cast<QRgb*>(Pixels + size_t(Span.Row) * RowBytes);
        int X = Span.Left;
        while (X < Span.Right) {
            X = FirstCovered(Row, X, Span.Right);
            const int First = X;
            while (X < Span.Right && Row[X] != 0)
                ++X;
            if (X > First) {
                Covered.push_back({Span.Row, First, X});
                std::memset(Row + First, 0, size_t(X - First) * sizeof(QRgb));
            }
        }
    }
}

// Runs go to the painter as one-row rectangles, a batch a call: a fill call of its own for each would
// cost the painter more than its pixels. No pen, and a solid brush of the stroke's colour meanwhile; the
// painter's own come back afterwards (shared copies, which take no memory).
class TRunFill
{
public:
    TRunFill(QPainter& Painter, const QColor& Color)
        : FPainter(Painter), FPen(Painter.pen()), FBrush(Painter.brush())
    {
        FPainter.setPen(Qt::NoPen);
        FPainter.setBrush(SolidBrush(Color));
    }
    ~TRunFill()
    {
        Flush();
        FPainter.setPen(FPen);
        FPainter.setBrush(FBrush);
    }
    TRunFill(const TRunFill&) = delete;
    TRunFill& operator=(const TRunFill&) = delete;

    void Add(int Row, int From, int To)
    {
        FBatch[FCount++] = QRect(From, Row, To - From, 1);
        if (FCount == BatchSize)
            Flush();
    }

private:
    // One brush, its colour set as needed: a brush made anew takes memory each paint.
    static const QBrush& SolidBrush(const QColor& Color)
    {
        thread_local QBrush Brush(Qt::SolidPattern);
        Brush.setColor(Color);
        return Brush;
    }
    void Flush()
    {
        if (FCount > 0)
            FPainter.drawRects(FBatch, FCount);
        FCount = 0;
    }

    static constexpr int BatchSize = 256;
    QPainter& FPainter;
    const QPen FPen;
    const QBrush FBrush;
    QRect FBatch[BatchSize];
    int FCount = 0;
};

// The runs of Covered in rows Top to Bottom, cut to columns Left to Right - 1, each filled.
void FillWithin(TRunFill& Fill, const TCoverage& Covered, const QRect& Within)
{
    const auto First = std::lower_bound(Covered.begin(), Covered.end(), Within.top(),
                                        [](const TSpan& Span, int Row) { return Span.Row < Row; });
    const int Left = Within.left(), Right = Within.right() + 1;
    for (auto Run = First; Run != Covered.end() && Run->Row <= Within.bottom(); ++Run) {
        const int From = std::max(Run->Left, Left), To = std::min(Run->Right, Right);
        if (From < To)
            Fill.Add(Run->Row, From, To);
    }
}

// The runs of one row, as a walk along them that hands out the pixels where coverage starts or stops.
struct TRowWalk
{
    const TSpan* At;
    const TSpan* End;
    int Row;
    bool Within = false;
    // Where the walk passes in or out next in the row, or INT_MAX past the row's runs.
    int NextEdge() const
    {
        if (At == End || At->Row != Row)
            return INT_MAX;
        return Within ? At->Right : At->Left;
    }
    void Pass()
    {
        if (Within)
            ++At;
        Within = !Within;
    }
};

// Whole pixels on the device, as on the picture the pixels were found in: a widget's place in its window
// moves them, a device pixel ratio would scale them.
bool WholePixelsOnDevice(const QPainter& Painter)
{
    const QTransform& Device = Painter.deviceTransform();
    return Device.type() <= QTransform::TxTranslate && Device.dx() == std::floor(Device.dx()) &&
           Device.dy() == std::floor(Device.dy());
}

bool FillsAsStroked(const QPainter& Painter, const TDrawingCall& Stroke)
{
    return (Stroke.Color & Opaque) == Opaque && Painter.worldTransform().isIdentity() &&
           WholePixelsOnDevice(Painter) &&
           Painter.compositionMode() == QPainter::CompositionMode_SourceOver && Painter.opacity() == 1.0;
}

} // namespace

// The stroke is drawn as Draw draws it, with a colour that shows wherever it covers; the clip to the
// band's box changes no pixel it covers, and spares the raster engine the rest of the surface.
void FindCoverage(const TDrawingCall& Stroke, QSize Surface, std::span<const TSpan> Band, TCoverage& Covered)
{
    VERIFY(Stroke.Kind == TDrawingCall::Stroke);
    Covered.clear();
    if (Band.empty())
        return;
    QImage& Picture = Scratch().For(Surface);
    {
        QPainter Painter(&Picture);
        Painter.setClipRect(Bounds(Band));
        StrokeFigures(Painter, Stroke.Figures, 0xFFFFFFFF, Stroke.PenWidth, Surface);
    }
    TakeCovered(Picture, Band, Covered);
}

// An opaque stroke leaves its colour on the pixels it covers within the clip and nothing elsewhere; so
// does a fill of those pixels, where the painter neither moves, scales nor blends it otherwise. Only
// the runs' parts inside the clip are filled: they lie within it already, which the fills need not test
// again.
bool DrawCovered(QPainter& Painter, const TDrawingCall& Stroke, const TCoverage& Covered)
{
    if (!Painter.hasClipping() || !FillsAsStroked(Painter, Stroke))
        return false;
    const QColor Color = QColor::fromRgba(Stroke.Color);
    const QRegion Clip = Painter.clipRegion();
    Painter.setClipping(false);
    {
        TRunFill Fill(Painter, Color);
        for (const QRect& Rect : Clip)
            FillWithin(Fill, Covered, Rect);
    }
    Painter.setClipping(true);
    return true;
}

// Row by row, the edges of both in order: between two edges, a pixel is covered by one alone when an
// odd number of the two is within.
void AddCoverageChange(TDamageSpans& Damage, const TCoverage& A, const TCoverage& B)
{
    const TSpan *NextA = A.data(), *EndA = A.data() + A.size();
    const TSpan *NextB = B.data(), *EndB = B.data() + B.size();
    while (NextA != EndA || NextB != EndB) {
        const int Row = std::min(NextA != EndA ? NextA->Row : INT_MAX, NextB != EndB ? NextB->Row : INT_MAX);
        TRowWalk WalkA{NextA, EndA, Row}, WalkB{NextB, EndB, Row};
        int From = 0;
        for (;;) {
            const int Edge = std::min(WalkA.NextEdge(), WalkB.NextEdge());
            if (Edge == INT_MAX)
                break;
            const bool Differs = WalkA.Within != WalkB.Within;
            if (Differs && Edge > From)
                Damage.AddRun(Row, From, Edge);
            if (WalkA.NextEdge() == Edge)
                WalkA.Pass();
            if (WalkB.NextEdge() == Edge)
                WalkB.Pass();
            From = Edge;
        }
        NextA = WalkA.At;
        NextB = WalkB.At;
    }
}

bool CoverageMemoryGivenBack()
{
    return Scratch().GivenBack();
}
