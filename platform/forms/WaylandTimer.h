#pragma once
// Inside the layer only: the frame scheduler's clock in the program, the steady clock and a precise
// toolkit timer.

#include "platform/forms/WaylandClock.h"

#include <QTimer>

class TWaylandTimer final : public TWaylandClock
{
public:
    TWaylandTimer();
    TTime Now() const override { return std::chrono::steady_clock::now(); }
    void WakeAt(TTime When, std::function<void()> Then) override;
    void Cancel() override { FTimer.stop(); }

private:
    QTimer FTimer;
    std::function<void()> FThen;
};
