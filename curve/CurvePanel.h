#pragma once
// The drawing area: a closed curve through the points of CurvePoints, a handle on each point.

#include "platform/forms/Panel.h"

#include <cstdint>
#include <vector>

class TMyPanel : public TPanel
{
public:
    explicit TMyPanel(TComponent* AOwner);

    float CurveTension() const { return FCurveTension; }
    void SetCurveTension(float Value);

    // What a screen reader says of the picture: the tension and where each point lies.
    TUserText AccessibleDescription() const override;
    // The handles in table order, each as far as its outline reaches, for a magnifier to follow.
    std::vector<TAccessiblePart> AccessibleParts() const override;

protected:
    void Paint() override;
    // Nothing is erased: every paint covers the whole panel itself.
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;

    // A left press on a handle grabs its point; each move then puts the point under the pointer.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The mouse went elsewhere without a release: the drag ends as if it had come.
    void WMCaptureChanged(TMessage& Message) override;

    // The drag: the point held (-1 for none), whether one is, and how far a handle reaches from its point.
    int32_t FPointNumber = -1;
    bool FMoveFlag = false;
    int32_t FGrabSize = 4;

private:
    void EndDrag();
    // The position, moved to the nearest pixel of the panel as it is now.
    TPoint ClampedToPanel(int X, int Y) const;

    float FCurveTension = 0.5f;
};
