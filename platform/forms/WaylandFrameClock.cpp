#include "platform/forms/WaylandFrameClock.h"

#include <algorithm>

using TClock = TFrameClock::TClock;

// The paint itself takes a fraction of this, the rest is the timer's wakeup and the way through the
// compositor (measured on sway at 60 Hz: with 1 ms most paints missed their frame, with 2 ms some did,
// with 4 ms none). At high refresh rates a quarter of a frame, so that a paint still goes for the next.
TClock::duration TFrameClock::Margin() const
{
    return std::min<TClock::duration>(std::chrono::microseconds(4000), FPeriod / 4);
}

// A compositor's stated refresh period starts the period anew whenever it changes (a new mode); from
// there the period follows the intervals, since a compositor can show its frames slower than it says
// (headless sway at 240 Hz, now and then, some 5 ms apart). Intervals far from the period are gaps,
// frames in which nothing was painted, or noise, and say nothing of it.
void TFrameClock::Shown(TClock::time_point When, TClock::duration Refresh)
{
    if (Refresh > TClock::duration::zero() && Refresh != FStated) {
        FStated = Refresh;
        FPeriod = Refresh;
    } else if (FLast) {
        const TClock::duration Interval = When - *FLast;
        if (Interval > FPeriod / 2 && Interval < FPeriod * 3 / 2)
            FPeriod = (FPeriod * 7 + Interval) / 8;
    }
    FLast = When;
}

bool TFrameClock::Known(TClock::time_point Now) const
{
    return FLast && Now - *FLast <= 4 * FPeriod;
}

std::optional<TClock::time_point> TFrameClock::NextFrame(TClock::time_point Now) const
{
    if (!Known(Now))
        return std::nullopt;
    TClock::time_point Frame = *FLast + FPeriod;
    if (Frame <= Now)
        Frame += ((Now - Frame) / FPeriod + 1) * FPeriod;
    return Frame;
}

// The frame a paint reaches is the first at least a margin after it.
std::optional<TClock::time_point> TFrameClock::Deadline(TClock::time_point Now) const
{
    const std::optional<TClock::time_point> Frame = NextFrame(Now + Margin());
    if (!Frame)
        return std::nullopt;
    return *Frame - Margin();
}
