#pragma once
// Inside the layer only: when a Wayland compositor shows its next frames, reckoned from when it told of
// the last ones.

#include <chrono>
#include <cstdint>
#include <optional>

class TFrameClock
{
public:
    using TClock = std::chrono::steady_clock;

    explicit TFrameClock(TClock::duration Period)
        : FPeriod(Period), FNominal(Period), FMargin(StartMargin(Period))
    {
    }
    // The screen's refresh period changed: the rhythm and the margin are learnt anew.
    void Restart(TClock::duration Period);
    // A frame came at When; Refresh, where the compositor tells it, is the output's stated period.
    void Shown(TClock::time_point When, TClock::duration Refresh = {});
    // A frame callback reached the program at When, some time after its frame began.
    void CalledBack(TClock::time_point When);
    // The latest moment a paint still reaches the first frame it can reach after Now; none while the
    // frames' rhythm is not known, as after a pause.
    std::optional<TClock::time_point> Deadline(TClock::time_point Now) const;
    // The first frame after Now; none while the rhythm is not known.
    std::optional<TClock::time_point> NextFrame(TClock::time_point Now) const;
    TClock::duration Period() const { return FPeriod; }
    // How long before a frame a paint has to reach the compositor to show in it.
    TClock::duration Margin() const { return FMargin; }
    // How long before a frame a commit made at once still shows in it: the margin but for the timer's
    // lateness, which a commit made at once does not wait for.
    TClock::duration Lead() const { return FMargin - std::min(TimerLateness, FMargin / 4); }
    // A paint that went at its deadline for the frame at Aimed showed in the frame at Shown.
    void Reached(TClock::time_point Aimed, TClock::time_point Shown);
    // A frame callback that reached the program at Now told the compositor's time of its frame, in
    // milliseconds from a base of the compositor's own: the frame's time on the steady clock.
    TClock::time_point FrameTime(uint32_t Millisecond, TClock::time_point Now);

private:
    // Measured on headless sway, of a timer descriptor's wakeups in a program that handles 1000 moves a
    // second: 60 us late in the middle, 110-150 us one time in ten.
    static constexpr TClock::duration TimerLateness = std::chrono::microseconds(250);

    bool Known(TClock::time_point Now) const;
    void Follow(TClock::time_point When, TClock::duration Refresh, int Steps);
    void FollowPhase(TClock::time_point When);

    static TClock::duration StartMargin(TClock::duration Period);
    void KeepMarginWithin();

    std::optional<TClock::time_point> FLast;
    // Where frames are reckoned from: a frame's time, as early as the callbacks tell.
    std::optional<TClock::time_point> FPhase;
    TClock::duration FPeriod;
    TClock::duration FNominal;
    TClock::duration FStated{};
    TClock::duration FMargin;
    int FInTime = 0;
    // The least a callback reaches the program after the time it tells, as the latest callbacks have it.
    std::optional<std::chrono::microseconds> FLeastLateness;
};
