#pragma once
// The drawing area: a closed curve through the points of CurvePoints, a handle on each point.

#include "platform/ExtCtrls.h"

#include <cstdint>

class TMyPanel : public TPanel
{
public:
    explicit TMyPanel(TComponent* AOwner);

    float CurveTension() const { return FCurveTension; }
    void SetCurveTension(float Value);

    int32_t PointNumber() const { return FPointNumber; }
    bool MoveFlag() const { return FMoveFlag; }
    int32_t GrabSize() const { return FGrabSize; }

protected:
    void Paint() override;
    // Nothing is erased: every paint covers the whole panel itself.
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;

private:
    float FCurveTension = 0.5f;
    int32_t FPointNumber = -1;
    bool FMoveFlag = false;
    int32_t FGrabSize = 4;
};
