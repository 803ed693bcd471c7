#include "platform/forms/ShownFrame.h"

QRegion TShownFrame::ChangedFor(const TDisplayList& Next) const
{
    if (!FFrame)
        return QRegion(0, 0, Next.Surface().width(), Next.Surface().height());
    return Next.ChangedSince(*FFrame) + FStale;
}

QRegion TShownFrame::Painted(TDisplayList Next, const QRegion& Region)
{
    FStale = ChangedFor(Next) - Region;
    FFrame = std::move(Next);
    return FStale;
}
