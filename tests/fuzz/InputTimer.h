#pragma once
// Holds each fuzz input to a budget of processor time, and keeps the slowest one.
//
// libFuzzer's own -timeout counts whole seconds of wall-clock time, which only catches hangs. The
// budget here is far tighter, so it counts the processor time of the fuzzing thread: other work on the
// machine slows the clock, not that. The first inputs of a run are spared while caches fill.

#include <cstddef>
#include <cstdint>

class TInputTimer
{
public:
    TInputTimer(const uint8_t* Data, size_t Size);
    ~TInputTimer();
    TInputTimer(const TInputTimer&) = delete;
    TInputTimer& operator=(const TInputTimer&) = delete;

    static constexpr double BudgetMs = 100;
    static constexpr int WarmUpInputs = 16;

private:
    const uint8_t* FData;
    size_t FSize;
    int64_t FStartNs;
};
