#pragma once
// Helpers the suites share: a window to hold a panel, a panel that counts its paints, pixel colours, and
// the curve worked out afresh from its formula.

#include "CurveStart.h"
#include "Picture.h"
#include "curve/CurvePanel.h"
#include "curve/CurvePoints.h"
#include "platform/forms/Application.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Support {

using Picture::Black;
using Picture::Red;
using Picture::White;

// Floats compared bit for bit: the tension is stored exactly as written.
inline bool SameBits(float A, float B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

using ::ResetCurvePoints;

// The panel, counting its paints, and showing the suites its drag's state.
class TCountingPanel : public TMyPanel
{
public:
    using TMyPanel::TMyPanel;
    int Paints = 0;

    int32_t PointNumber() const { return FPointNumber; }
    bool MoveFlag() const { return FMoveFlag; }
    int32_t GrabSize() const { return FGrabSize; }

protected:
    void Paint() override
    {
        ++Paints;
        TMyPanel::Paint();
    }
};

inline TFormDefinition HostDefinition()
{
    TFormDefinition Definition;
    Definition.ClientWidth = 364;
    Definition.ClientHeight = 337;
    Definition.DoubleBuffered = true;
    return Definition;
}

// A plain window with a counting panel placed as the main window places the curve panel.
struct THostedPanel
{
    THostedPanel() : Host(std::make_unique<TForm>(nullptr, HostDefinition()))
    {
        Panel = new TCountingPanel(Host.get());
        Panel->SetParent(Host.get());
        const QRect Place = Picture::PanelPlace;
        Panel->SetBounds(Place.x(), Place.y(), Place.width(), Place.height());
    }

    // Shown, exposed and settled, with the paint count back at zero.
    bool Show()
    {
        Host->Show();
        if (!QTest::qWaitForWindowExposed(Host->Widget()))
            return false;
        QCoreApplication::processEvents();
        Panel->Paints = 0;
        return true;
    }

    std::unique_ptr<TForm> Host;
    TCountingPanel* Panel = nullptr;
};

inline QImage Grab(TControl* Control)
{
    return Control->Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Points along the closed curve through Points, from the cardinal spline's formula: segment i from Pi to
// Pi+1 with control points Pi + T/3·(Pi+1 − Pi−1) and Pi+1 − T/3·(Pi+2 − Pi). Besides even steps, the
// samples crowd in geometrically on each end of a segment, so the visible part is covered finely
// however far away a large tension throws the rest.
struct TSample
{
    double X, Y;
};

inline std::vector<TSample> CurveSamples(const TPoint* Points, int Count, double Tension)
{
    std::vector<TSample> Samples;
    const double K = Tension / 3;
    for (int I = 0; I < Count; ++I) {
        auto P = [&](int J) { return Points[((I + J) % Count + Count) % Count]; };
        const double X0 = P(0).X, Y0 = P(0).Y, X3 = P(1).X, Y3 = P(1).Y;
        const double X1 = X0 + K * (P(1).X - P(-1).X), Y1 = Y0 + K * (P(1).Y - P(-1).Y);
        const double X2 = X3 - K * (P(2).X - P(0).X), Y2 = Y3 - K * (P(2).Y - P(0).Y);
        // t and u = 1 − t are taken separately, so that either end keeps its precision.
        auto Add = [&](double T, double U) {
            const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
            Samples.push_back({A * X0 + B * X1 + C * X2 + D * X3, A * Y0 + B * Y1 + C * Y2 + D * Y3});
        };
        constexpr int Even = 20000;
        for (int S = 0; S <= Even; ++S)
            Add(double(S) / Even, double(Even - S) / Even);
        for (double T = 1e-45; T < 0.5; T *= 1.0005) {
            Add(T, 1 - T);
            Add(1 - T, T);
        }
    }
    return Samples;
}

} // namespace Support
