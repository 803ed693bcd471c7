#pragma once
// Inside the layer only: the frame scheduler's clock in the program, the steady clock and a timer to the
// microsecond.

#include "platform/forms/WaylandClock.h"

#include <QSocketNotifier>
#include <memory>

class TWaylandTimer final : public TWaylandClock
{
public:
    TWaylandTimer();
    ~TWaylandTimer() override;
    TWaylandTimer(const TWaylandTimer&) = delete;
    TWaylandTimer& operator=(const TWaylandTimer&) = delete;

    TTime Now() const override { return std::chrono::steady_clock::now(); }
    void WakeAt(TTime When, std::function<void()> Then) override;
    void Cancel() override;

private:
    void Expired();

    int FDescriptor = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::function<void()> FThen;
};
