#pragma once
// What the program shows, as the suites and the benchmarks expect it: its three colours, and where its
// panel lies in a window of the size it opens at. Plain numbers for the clients without a toolkit; Qt's
// types besides them where Qt is there.

#include <cstdint>

namespace Picture {

// 0xAARRGGBB, as Qt's QRgb; the X server's pixels are 0xRRGGBB, the colour without its Opaque byte.
constexpr uint32_t Opaque = 0xFF000000;
constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Black = 0xFF000000;

// The window's client area as it opens, and the panel in it; the panel keeps its distances to the
// window's edges when the window changes size.
constexpr int WindowWidth = 364;
constexpr int WindowHeight = 337;
constexpr int PanelLeft = 5;
constexpr int PanelTop = 35;
constexpr int PanelWidth = 354;
constexpr int PanelHeight = 292;
constexpr int WindowWiderThanPanel = WindowWidth - PanelWidth;
constexpr int WindowTallerThanPanel = WindowHeight - PanelHeight;

// A handle: an 8 × 8 square outlined by a 2.5-pixel pen, 11 × 11 pixels centred on its point.
constexpr int HandleReach = 5;
constexpr int HandleSide = 2 * HandleReach + 1;

} // namespace Picture

#ifdef QT_CORE_LIB
#include <QPoint>
#include <QRect>
#include <QSize>

namespace Picture {

constexpr QPoint PanelOrigin(PanelLeft, PanelTop);
constexpr QSize PanelSize(PanelWidth, PanelHeight);
constexpr QRect PanelPlace(PanelOrigin, PanelSize);

} // namespace Picture
#endif
