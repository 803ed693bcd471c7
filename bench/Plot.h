#pragma once
// A log-log chart of paint time against panel size, drawn with QPainter.

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

struct TSeries
{
    QString Name;
    QColor Color;
    // Panel pixels and milliseconds per paint, one point a panel size.
    std::vector<std::pair<double, double>> Points;
};

QImage PlotPaintTimes(const std::vector<TSeries>& Series, const std::vector<QString>& SizeLabels,
                      const QString& Title);
