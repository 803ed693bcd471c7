#include "platform/forms/BackingStorePainter.h"

#include <QPainter>
#include <QWidget>
#include <utility>

TBackingStorePainter::TBackingStorePainter(QWidget& Widget, TRecorder Record)
    : FWidget(Widget), FRecord(std::move(Record))
{
}

void TBackingStorePainter::Repaint()
{
    if (!FWidget.isVisible() || !FWidget.updatesEnabled())
        return;
    FRecord(FNext);
    FNextChanged = ChangedOnScreen(FNext);
    if (FNextChanged.Coarse.isEmpty())
        return;
    // The paint takes the frame and its comparison from here, rather than recording and comparing again.
    FNextRecorded = true;
    FWidget.repaint(FNextChanged.Coarse);
    FNextRecorded = false;
}

void TBackingStorePainter::Invalidate()
{
    FWidget.update();
}

// The backing store keeps what was painted before (the widget is opaque) and sends on only the region
// painted, so the screen is right once every pixel that can differ has been painted. A paint Qt asks for
// itself (an expose) covers only its region, while the picture may have changed elsewhere too, by a
// change no repaint followed: that part stays stale until the update asked for here paints it.
// Within the coarse region a repaint asks for, only its fine region can differ: where Qt paints just
// that region, the paint is clipped to the fine one; anything else Qt paints whole.
void TBackingStorePainter::Paint(QPainter& Painter, const QRegion& Region)
{
    if (!PaintsOnScreen(FWidget, Painter)) {
        TDisplayList Image{QSize()};
        FRecord(Image);
        Image.Draw(Painter);
        return;
    }
    const bool Asked = std::exchange(FNextRecorded, false);
    if (!Asked) {
        FRecord(FNext);
        FNextChanged = ChangedOnScreen(FNext);
    }
    const bool AsAsked = Asked && Region == FNextChanged.Coarse;
    if (AsAsked)
        Painter.setClipRegion(FNextChanged.Fine);
    FNext.Draw(Painter);
    FStale = AsAsked ? QRegion() : FNextChanged.Fine - Region;
    std::swap(FShown, FNext);
    FShowsAnything = true;
    if (!FStale.isEmpty())
        FWidget.update(FStale);
}

// Where the frame differs from what the screen shows: all of it before the first paint.
TDisplayList::TChanges TBackingStorePainter::ChangedOnScreen(const TDisplayList& Frame) const
{
    if (!FShowsAnything) {
        const QRegion Whole(0, 0, Frame.Surface().width(), Frame.Surface().height());
        return {Whole, Whole};
    }
    TDisplayList::TChanges Changes = Frame.ChangesSince(FShown);
    if (!FStale.isEmpty()) {
        Changes.Fine += FStale;
        Changes.Coarse += FStale;
    }
    return Changes;
}
