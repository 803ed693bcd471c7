/*
 * Turns series of pixel counts and milliseconds into a chart image of fixed size with both axes
 * logarithmic. The extremes of all points are first widened to whole decades, and one mapping
 * built from them places grid, labels, lines and dots alike, so that they agree with each other.
 * Painting goes from back to front: grid and frame, then the curves, then legend and titles.
 * Coordinates have to be positive, since their logarithms are taken.
 */
#include "Plot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Width = 960;
constexpr int Height = 680;
// Leaves 210 pixels on the right for the legend and 140 below for the tick labels, the slanted
// size labels and the caption.
const QRect Chart(90, 60, 660, 480);

struct TLogAxis
{
    double Low; // decades, as log10
    double High;

    static TLogAxis Around(double Least, double Most)
    {
        // Widens to whole decades: values from 3 to 250 give Low 0 and High 3, an axis from 1 to
        // 1000.
        return {std::floor(std::log10(Least)), std::ceil(std::log10(Most))};
    }
    // 0 at Low and 1 at High: on an axis from 1 to 1000, the value 10 lies at 1/3.
    double Fraction(double Value) const { return (std::log10(Value) - Low) / (High - Low); }
};

QString DecadeLabel(double Exponent, const char* Unit)
{
    const double Value = std::pow(10.0, Exponent);
    // Exponent 4 reads "10 kpx" and exponent 6 "1 Mpx" when the unit is "px".
    if (Exponent >= 6)
        return QStringLiteral("%1 M%2").arg(Value / 1e6).arg(Unit);
    if (Exponent >= 3)
        return QStringLiteral("%1 k%2").arg(Value / 1e3).arg(Unit);
    return QStringLiteral("%1 %2").arg(Value).arg(Unit);
}

} // namespace

QImage PlotPaintTimes(const std::vector<TSeries>& Series, const std::vector<QString>& SizeLabels,
                      const QString& Title)
{
    // These starting values lose against the first positive point, so no point needs special
    // handling.
    double LeastX = INFINITY, MostX = 0, LeastY = INFINITY, MostY = 0;
    for (const TSeries& S : Series)
        for (auto [X, Y] : S.Points) {
            LeastX = std::min(LeastX, X), MostX = std::max(MostX, X);
            LeastY = std::min(LeastY, Y), MostY = std::max(MostY, Y);
        }
    const TLogAxis XAxis = TLogAxis::Around(LeastX, MostX);
    const TLogAxis YAxis = TLogAxis::Around(LeastY, MostY);
    // Image rows grow downwards, so the Y fraction is taken off the bottom edge.
    auto At = [&](double X, double Y) {
        return QPointF(Chart.left() + XAxis.Fraction(X) * Chart.width(),
                       Chart.bottom() - YAxis.Fraction(Y) * Chart.height());
    };

    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    QFont Font = Painter.font();
    Font.setPixelSize(13);
    Painter.setFont(Font);

    // Grid: decades solid, 2 and 5 dotted.
    for (double D = YAxis.Low; D <= YAxis.High; ++D) {
        for (double Step : {1.0, 2.0, 5.0}) {
            const double Value = Step * std::pow(10.0, D);
            // In the topmost decade only the step of 1 still lies on the axis. The small allowance
            // keeps that line when rounding puts its logarithm a hair above High.
            if (std::log10(Value) > YAxis.High + 1e-9)
                break;
            // Only the height is used here; LeastX merely fills the other argument.
            const double Y = At(LeastX, Value).y();
            Painter.setPen(
                QPen(QColor(Step == 1 ? 0xc0c0c0 : 0xe4e4e4), 1, Step == 1 ? Qt::SolidLine : Qt::DotLine));
            Painter.drawLine(QPointF(Chart.left(), Y), QPointF(Chart.right(), Y));
            if (Step == 1) {
                Painter.setPen(Qt::black);
                Painter.drawText(QRectF(0, Y - 10, Chart.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("%1 ms").arg(Value));
            }
        }
    }
    for (double D = XAxis.Low; D <= XAxis.High; ++D) {
        const double X = At(std::pow(10.0, D), LeastY).x();
        Painter.setPen(QPen(QColor(0xc0c0c0), 1));
        Painter.drawLine(QPointF(X, Chart.top()), QPointF(X, Chart.bottom()));
        Painter.setPen(Qt::black);
        Painter.drawText(QRectF(X - 50, Chart.bottom() + 4, 100, 18), Qt::AlignCenter, DecadeLabel(D, "px"));
    }
    // The measured sizes, under their points.
    if (!Series.empty()) {
        Painter.setPen(QColor(0x606060));
        // Labels pair by index with the points of the first series, so the label order has to
        // follow that series. The shorter of the two lists ends the loop.
        for (size_t I = 0; I < SizeLabels.size() && I < Series.front().Points.size(); ++I) {
            const double X = At(Series.front().Points[I].first, LeastY).x();
            // Saving and restoring keeps the shift and the rotation of one label from adding to
            // the next.
            Painter.save();
            Painter.translate(X, Chart.bottom() + 26);
            Painter.rotate(45);
            Painter.drawText(QPointF(0, 10), SizeLabels[I]);
            Painter.restore();
        }
    }
    Painter.setPen(QPen(Qt::black, 1));
    // The frame has to come before a brush is set below, or it would be filled and hide the grid.
    Painter.drawRect(Chart);

    for (const TSeries& S : Series) {
        Painter.setPen(QPen(S.Color, 2));
        // Starts at the second point, so a series of one point gets its dot and no line.
        for (size_t I = 1; I < S.Points.size(); ++I)
            Painter.drawLine(At(S.Points[I - 1].first, S.Points[I - 1].second),
                             At(S.Points[I].first, S.Points[I].second));
        Painter.setBrush(S.Color);
        for (auto [X, Y] : S.Points)
            Painter.drawEllipse(At(X, Y), 3.5, 3.5);
    }

    int LegendY = Chart.top() + 10;
    for (const TSeries& S : Series) {
        Painter.setPen(QPen(S.Color, 3));
        Painter.drawLine(Chart.right() + 20, LegendY, Chart.right() + 44, LegendY);
        Painter.setPen(Qt::black);
        Painter.drawText(QPointF(Chart.right() + 52, LegendY + 5), S.Name);
        LegendY += 24;
    }

    Font.setPixelSize(16);
    Font.setBold(true);
    // The painter keeps its own copy of the font, so each change has to be set again.
    Painter.setFont(Font);
    Painter.drawText(QRectF(0, 14, Width, 30), Qt::AlignCenter, Title);
    Font.setPixelSize(13);
    Font.setBold(false);
    Painter.setFont(Font);
    Painter.drawText(QRectF(Chart.left(), Height - 24, Chart.width(), 20), Qt::AlignCenter,
                     QStringLiteral("panel size (pixels, log scale)"));
    return Image;
}
