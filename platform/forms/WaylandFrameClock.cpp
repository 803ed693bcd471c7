#include "platform/forms/WaylandFrameClock.h"

#include <algorithm>

using TClock = TFrameClock::TClock;

namespace {

using std::chrono::microseconds;

// The margin before a frame is learnt from the frames a paint missed. It starts at 2 ms (a paint takes a
// fraction of that, the rest is the timer's wakeup, which comes up to a millisecond early, and the way
// through the compositor), never goes below 1 ms or above half a frame, grows by half a millisecond with
// every frame missed and shrinks by a quarter of one after 20 frames in a row reached: it settles where
// about one frame in forty is missed, as a client that commits every move misses some. Measured on
// headless sway at 60 Hz, 1000 moves a second, the median lag against the Qt peer's: 1.44 times with a
// fixed 4 ms margin, 1.74 when a miss grew it by 1 ms and 120 frames in time shrank it, 1.33 so.
constexpr TClock::duration LeastMargin = microseconds(1000);
constexpr TClock::duration MarginGrowth = microseconds(500);
constexpr TClock::duration MarginShrink = microseconds(250);
constexpr int FramesBeforeShrinking = 20;

} // namespace

TClock::duration TFrameClock::StartMargin(TClock::duration Period)
{
    return std::min<TClock::duration>(microseconds(2000), Period / 4);
}

void TFrameClock::KeepMarginWithin()
{
    FMargin = std::clamp<TClock::duration>(FMargin, std::min(LeastMargin, FPeriod / 4), FPeriod / 2);
}

void TFrameClock::Restart(TClock::duration Period)
{
    *this = TFrameClock(Period);
}

// A paint that missed its frame shows a frame later. The frame is told by the time the compositor gives
// it, not by when its callback reached the program: on headless sway at 240 Hz, on a busy machine,
// callbacks came 0.7 ms after their frame in the middle and 4 ms one time in a hundred; of 421 paints,
// 6 missed their frame and 30 counted as missed where their callbacks came half a period after the
// frame aimed at. Each grows the margin. (Counted from the commit, three quarters of a period after
// it, a frame of a 3840 x 2160 panel that sway took long to draw counted too: at 240 Hz the median lag
// went from 5.3-6.1 ms to 9.2-10.0.)
void TFrameClock::Reached(TClock::time_point Aimed, TClock::time_point Shown)
{
    if (Shown > Aimed + FPeriod / 2) {
        FMargin += MarginGrowth;
        FInTime = 0;
    } else if (++FInTime >= FramesBeforeShrinking) {
        FMargin -= MarginShrink;
        FInTime = 0;
    }
    KeepMarginWithin();
}

// The compositor's time is in whole milliseconds, of an unknown base: it is put on the steady clock by
// the least lateness of the callbacks (on headless sway, where it is the same clock, 0.1-0.3 ms, the
// rest of the millisecond included). The least lateness follows later ones by a sixty-fourth of the
// way, so that a compositor's clock going slower than the program's is followed.
TClock::time_point TFrameClock::FrameTime(uint32_t Millisecond, TClock::time_point Now)
{
    const auto Since = std::chrono::duration_cast<microseconds>(Now.time_since_epoch());
    const auto NowMillisecond = uint32_t(Since.count() / 1000);
    const microseconds Lateness(int64_t(int32_t(NowMillisecond - Millisecond)) * 1000 + Since.count() % 1000);
    if (!FLeastLateness || Lateness < *FLeastLateness)
        FLeastLateness = Lateness;
    else
        *FLeastLateness += (Lateness - *FLeastLateness) / 64;
    return Now - (Lateness - *FLeastLateness);
}

// A compositor's stated refresh period (or the screen's) is the nominal one, and starts the period and
// the margin anew whenever it changes (a new mode). From there the period follows the intervals, since a
// compositor can show its frames slower than it says (headless sway at 240 Hz, now and then, some 5 ms
// apart; at 60 Hz, while it composites the whole output, 30 ms apart), up to one and a half of the
// nominal, and back down as they come faster again, by an eighth of each interval's difference from it
// where the compositor tells when frames came, by a sixteenth where callbacks alone tell it: woken late
// by up to 2 ms each, their intervals would otherwise shake it by a millisecond.
// Intervals far from it are gaps, frames in which nothing was painted, or noise, and say nothing of it.
void TFrameClock::Shown(TClock::time_point When, TClock::duration Refresh)
{
    Follow(When, Refresh, 8);
    FPhase = When;
    FLast = When;
}

void TFrameClock::CalledBack(TClock::time_point When)
{
    Follow(When, {}, 16);
    FollowPhase(When);
    FLast = When;
}

void TFrameClock::Follow(TClock::time_point When, TClock::duration Refresh, int Steps)
{
    if (Refresh > TClock::duration::zero() && Refresh != FStated) {
        FStated = Refresh;
        FPeriod = FNominal = Refresh;
        FMargin = StartMargin(Refresh);
    } else if (FLast) {
        const TClock::duration Interval = When - *FLast;
        if (Interval > FNominal / 2 && Interval < FPeriod * 3 / 2) {
            FPeriod = std::min((FPeriod * (Steps - 1) + Interval) / Steps, FNominal * 3 / 2);
            KeepMarginWithin();
        }
    }
}

// A frame's callback reaches the program after the compositor began the frame, by however long it took
// to draw it and the program to be woken: never early, often late (on headless sway from a fraction of
// a millisecond to two and more on a busy machine). Frames are reckoned from the earliest of them: an
// earlier one than reckoned moves the rhythm there at once, a later one only by a thirty-second of the
// way, so that a callback woken late does not put the next deadlines after the compositor's frame.
void TFrameClock::FollowPhase(TClock::time_point When)
{
    if (!FPhase || !FLast || When - *FLast > 4 * FPeriod) {
        FPhase = When;
        return;
    }
    const TClock::duration Since = When - *FPhase;
    const TClock::time_point Reckoned = *FPhase + ((Since + FPeriod / 2) / FPeriod) * FPeriod;
    FPhase = When <= Reckoned ? When : Reckoned + (When - Reckoned) / 32;
}

bool TFrameClock::Known(TClock::time_point Now) const
{
    return FLast && Now - *FLast <= 4 * FPeriod;
}

std::optional<TClock::time_point> TFrameClock::NextFrame(TClock::time_point Now) const
{
    if (!Known(Now))
        return std::nullopt;
    TClock::time_point Frame = *FPhase + FPeriod;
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
