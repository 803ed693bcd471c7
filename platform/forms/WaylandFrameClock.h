#pragma once
// Inside the layer only: when a Wayland compositor shows its next frames, reckoned from when it told of
// the last ones.

#include <chrono>
#include <optional>

class TFrameClock
{
public:
    using TClock = std::chrono::steady_clock;

    explicit TFrameClock(TClock::duration Period) : FPeriod(Period) {}
    // A frame came at When; Refresh, where the compositor tells it, is the output's stated period.
    void Shown(TClock::time_point When, TClock::duration Refresh = {});
    // The latest moment a paint still reaches the first frame it can reach after Now; none while the
    // frames' rhythm is not known, as after a pause.
    std::optional<TClock::time_point> Deadline(TClock::time_point Now) const;
    // The first frame after Now; none while the rhythm is not known.
    std::optional<TClock::time_point> NextFrame(TClock::time_point Now) const;
    TClock::duration Period() const { return FPeriod; }
    // How long before a frame a paint has to reach the compositor to show in it.
    TClock::duration Margin() const;

private:
    bool Known(TClock::time_point Now) const;

    std::optional<TClock::time_point> FLast;
    TClock::duration FPeriod;
    TClock::duration FStated{};
};
