#pragma once
// Inside the layer only: what the screen shows of one widget, so that a repaint can leave alone the
// pixels that are right already.

#include "platform/drawing/DisplayList.h"

#include <QRegion>
#include <optional>

// A recorded paint, and where the screen has to be painted for it to show that paint.
struct TFrameChange
{
    TDisplayList Frame;
    QRegion Changed;
};

class TShownFrame
{
public:
    TFrameChange ChangeTo(TDisplayList Next) const;
    // The change has been painted over Region; returns where the screen still shows an older frame.
    QRegion Painted(TFrameChange Change, const QRegion& Region);

private:
    // The screen shows FFrame everywhere but in FStale; before the first paint it shows nothing known.
    std::optional<TDisplayList> FFrame;
    QRegion FStale;
};
