#pragma once
// Inside the layer only: what the screen shows of one widget, so that a repaint can leave alone the
// pixels that are right already.

#include "platform/drawing/DisplayList.h"

#include <QRegion>
#include <optional>

class TShownFrame
{
public:
    // Where the screen has to be painted for it to show Next.
    QRegion ChangedFor(const TDisplayList& Next) const;
    // Next has been painted over Region; returns where the screen still shows an older frame.
    QRegion Painted(TDisplayList Next, const QRegion& Region);

private:
    // The screen shows FFrame everywhere but in FStale; before the first paint it shows nothing known.
    std::optional<TDisplayList> FFrame;
    QRegion FStale;
};
