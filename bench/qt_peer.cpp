// The yardstick for dragging, start-up and memory: the same window written the plain Qt way. A QWidget of
// the main window's size with a QSpinBox for the tension above a panel widget that keeps its distance to
// the window's edges; the panel paints with QPainter, without antialiasing, a white field, the red closed
// curve through the four points and a black 11 x 11 square on each, and while a point is dragged it asks
// for a repaint of what changed: the old and the new handle and the curve's bounds before and after.
//
// Two faults for checking the benchmark itself, never used by it: from the hundredth move of a drag on,
// --frozen paints no more, and --shifted draws the held handle one pixel right of its point.

#include "platform/drawing/Spline.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QWidget>
#include <array>
#include <cstring>

namespace {

constexpr int HandleReach = 5;
constexpr int HandleSide = 2 * HandleReach + 1;
constexpr double CurveWidth = 5.0;

bool Frozen = false;
bool Shifted = false;
constexpr int FaultFromMove = 100;

class TCurveView : public QWidget
{
public:
    explicit TCurveView(QWidget* Parent) : QWidget(Parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    void SetTension(int Hundredths)
    {
        FTension = float(Hundredths) / 100.0f;
        update();
    }

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QPainter Painter(this);
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Painter.fillRect(Event->rect(), Qt::white);
        QPen Pen(Qt::red, CurveWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        Painter.save();
        // Strokes run through pixel centres.
        Painter.translate(0.5, 0.5);
        Painter.strokePath(Curve(), Pen);
        Painter.restore();
        for (int I = 0; I < int(FPoints.size()); ++I)
            Painter.fillRect(HandleBox(I), Qt::black);
    }

    void mousePressEvent(QMouseEvent* Event) override
    {
        if (Event->button() != Qt::LeftButton)
            return;
        const QPoint At = Event->position().toPoint();
        for (int I = 0; I < int(FPoints.size()); ++I)
            if (HandleBox(I).contains(At)) {
                FHeld = I;
                FMoves = 0;
                break;
            }
    }

    void mouseMoveEvent(QMouseEvent* Event) override
    {
        if (FHeld < 0)
            return;
        FFaulty = ++FMoves >= FaultFromMove;
        if (Frozen && FFaulty)
            return;
        const QPoint At = Event->position().toPoint();
        const QPoint Inside(std::clamp(At.x(), 0, width() - 1), std::clamp(At.y(), 0, height() - 1));
        if (Inside == FPoints[size_t(FHeld)])
            return;
        QRegion Dirty = QRegion(HandleBox(FHeld)) | CurveBounds();
        FPoints[size_t(FHeld)] = Inside;
        Dirty |= QRegion(HandleBox(FHeld)) | CurveBounds();
        update(Dirty);
    }

    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        if (Event->button() == Qt::LeftButton)
            FHeld = -1;
    }

private:
    QRect HandleBox(int I) const
    {
        const QPoint P = FPoints[size_t(I)] + QPoint(Shifted && FFaulty && I == FHeld ? 1 : 0, 0);
        return {P.x() - HandleReach, P.y() - HandleReach, HandleSide, HandleSide};
    }

    QPainterPath Curve() const
    {
        std::array<TPoint, 4> Points;
        for (size_t I = 0; I < Points.size(); ++I)
            Points[I] = {FPoints[I].x(), FPoints[I].y()};
        const std::vector<TCubicSegment> Segments =
            ClosedCardinalSegments(Points.data(), int(Points.size()), FTension);
        QPainterPath Path(QPointF(Segments.front().P0.X, Segments.front().P0.Y));
        for (const TCubicSegment& S : Segments)
            Path.cubicTo(S.C1.X, S.C1.Y, S.C2.X, S.C2.Y, S.P3.X, S.P3.Y);
        Path.closeSubpath();
        return Path;
    }

    // Where the stroke can reach: the control points' box, grown by the pen and the miters beyond it.
    QRect CurveBounds() const
    {
        const int Margin = int(CurveWidth * 3) + 2;
        return Curve().controlPointRect().toAlignedRect().adjusted(-Margin, -Margin, Margin, Margin);
    }

    std::array<QPoint, 4> FPoints{QPoint(150, 50), QPoint(250, 150), QPoint(150, 250), QPoint(50, 150)};
    float FTension = 0.5f;
    int FHeld = -1;
    int FMoves = 0;
    bool FFaulty = false;
};

class TWindow : public QWidget
{
public:
    TWindow()
    {
        setWindowTitle(QString::fromUtf8("AddClosedCurve による閉じた曲線"));
        auto* Tension = new QSpinBox(this);
        Tension->setGeometry(11, 6, 85, 22);
        Tension->setRange(0, 250);
        Tension->setValue(50);
        FView = new TCurveView(this);
        connect(Tension, &QSpinBox::valueChanged, FView, [this](int Value) { FView->SetTension(Value); });
        resize(364, 337);
    }

protected:
    void resizeEvent(QResizeEvent*) override { FView->setGeometry(5, 35, width() - 10, height() - 45); }

private:
    TCurveView* FView = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    for (int I = 1; I < argc; ++I) {
        Frozen = Frozen || std::strcmp(argv[I], "--frozen") == 0;
        Shifted = Shifted || std::strcmp(argv[I], "--shifted") == 0;
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication Application(argc, argv);
    TWindow Window;
    Window.show();
    return QApplication::exec();
}
