#pragma once
// What the program shows, as the suites and the benchmarks expect it: its three colours, and where its
// panel lies in a window of the size it opens at.

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

namespace Picture {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Black = 0xFF000000;

constexpr QPoint PanelOrigin(5, 35);
constexpr QSize PanelSize(354, 292);
constexpr QRect PanelPlace(PanelOrigin, PanelSize);

} // namespace Picture
