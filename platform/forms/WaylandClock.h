#pragma once
// Inside the layer only: the time as a Wayland surface's frame scheduler reads it, and its one wakeup.
// The toolkit's timer in the program; a clock a test moves by hand in its suite.

#include <chrono>
#include <functional>

class TWaylandClock
{
public:
    using TTime = std::chrono::steady_clock::time_point;

    virtual ~TWaylandClock() = default;
    virtual TTime Now() const = 0;
    // Calls Then at When or soon after, instead of any wakeup asked for before.
    virtual void WakeAt(TTime When, std::function<void()> Then) = 0;
    virtual void Cancel() = 0;
};
