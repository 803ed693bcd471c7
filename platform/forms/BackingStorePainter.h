#pragma once
// Inside the layer only: the screen painter where the window's backing store keeps its pixels from one
// paint to the next (X11, Windows, and Qt's own buffers on Wayland): a repaint paints only where the new
// picture differs from the last, before Repaint returns.

#include "platform/drawing/DisplayList.h"
#include "platform/forms/ScreenPainter.h"

#include <QRegion>

class TBackingStorePainter final : public TScreenPainter
{
public:
    TBackingStorePainter(QWidget& Widget, TRecorder Record);

    void Repaint() override;
    void Invalidate() override;
    void Paint(QPainter& Painter, const QRegion& Region) override;
    void Hidden() override {}

private:
    TDisplayList::TChanges ChangedOnScreen(const TDisplayList& Frame) const;

    QWidget& FWidget;
    TRecorder FRecord;
    // What the backing store shows, once anything was painted; both lists keep their storage.
    TDisplayList FShown{QSize()};
    bool FShowsAnything = false;
    // Where the backing store shows something older than FShown (see Paint).
    QRegion FStale;
    // What Repaint recorded, with where it differs from the screen, for the paint it asks Qt for.
    TDisplayList FNext{QSize()};
    TDisplayList::TChanges FNextChanged;
    bool FNextRecorded = false;
};
