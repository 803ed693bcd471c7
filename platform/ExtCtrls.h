#pragma once
// The panel: a plain raised box that paints its own face.

#include "platform/Controls.h"

enum TBevelCut
{
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};

class TCustomPanel : public TCustomControl
{
public:
    explicit TCustomPanel(TComponent* AOwner);

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);

protected:
    // The bevel, the face in the panel's colour and the caption, centred.
    void Paint() override;
    void CaptionChanged() override { Invalidate(); }

private:
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
};

class TPanel : public TCustomPanel
{
public:
    using TCustomPanel::TCustomPanel;
};
