#include "platform/forms/WaylandFrameClock.h"

#include <algorithm>

namespace {

using TClock = TFrameClock::TClock;

// How long before a frame the compositor has to have a paint for it to show in that frame: the paint
// itself takes a fraction of this, the rest is the timer's wakeup and the way through the compositor
// (measured on sway at 60 Hz: with 1 ms most paints missed their frame, with 2 ms some did, with 4 ms
// none). At high refresh rates a quarter of a frame, so that a paint still goes for the next one.
TClock::duration MarginBefore(TClock::duration Period)
{
    return std::min<TClock::duration>(std::chrono::microseconds(4000), Period / 4);
}

} // namespace

// The compositor's own refresh period is the period: the screen's refresh rate that Qt reports can be
// stale, and intervals shorter than half the period would be taken for noise. Without one, the period
// follows the intervals; those far from it are gaps, frames in which nothing was painted, and say
// nothing of it.
void TFrameClock::Shown(TClock::time_point When, TClock::duration Refresh)
{
    if (Refresh > TClock::duration::zero())
        FPeriod = Refresh;
    else if (FLast) {
        const TClock::duration Interval = When - *FLast;
        if (Interval > FPeriod / 2 && Interval < FPeriod * 3 / 2)
            FPeriod = (FPeriod * 7 + Interval) / 8;
    }
    FLast = When;
}

std::optional<TClock::time_point> TFrameClock::NextFrame(TClock::time_point Now) const
{
    if (!FLast || Now - *FLast > 4 * FPeriod)
        return std::nullopt;
    TClock::time_point Frame = *FLast + FPeriod;
    while (Frame <= Now)
        Frame += FPeriod;
    return Frame;
}

std::optional<TClock::time_point> TFrameClock::Deadline(TClock::time_point Now) const
{
    if (!FLast || Now - *FLast > 4 * FPeriod)
        return std::nullopt;
    TClock::time_point Frame = *FLast + FPeriod;
    const TClock::duration Margin = MarginBefore(FPeriod);
    while (Frame - Margin <= Now)
        Frame += FPeriod;
    return Frame - Margin;
}
