/*
 * Works out which pixels a new frame must repaint, and remembers those left unpainted.
 */
#include "platform/forms/ShownFrame.h"

TFrameChange TShownFrame::ChangeTo(TDisplayList Next) const
{
    QRegion Changed = FFrame ? Next.ChangedSince(*FFrame) + FStale
                             : QRegion(0, 0, Next.Surface().width(), Next.Surface().height());
    return {std::move(Next), std::move(Changed)};
}

QRegion TShownFrame::Painted(TFrameChange Change, const QRegion& Region)
{
    // What Region missed stays stale, so the next ChangeTo asks for it again.
    FStale = Change.Changed - Region;
    FFrame = std::move(Change.Frame);
    return FStale;
}
