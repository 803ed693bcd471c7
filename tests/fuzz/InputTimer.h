#pragma once
// Holds each fuzz input to a budget of processor time, and keeps the slowest one.
//
// libFuzzer's own -timeout counts whole seconds of wall-clock time, which only catches hangs. The
// budget here is far tighter, so it counts the processor time of the fuzzing thread: other work on the
// machine slows the clock, not that. The first inputs of a run are spared while caches fill. Now and
// then a run is slowed by something not its own, the sanitizer's allocator recycling freed memory at
// once, say: an input over budget is run once more, and fails only if it is over budget again.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace InputBudget {

constexpr double BudgetMs = 100;
constexpr int WarmUpInputs = 16;

// Runs the input, again if it took too long, and aborts if it took too long both times, so that
// libFuzzer keeps it as a crash.
void Run(const uint8_t* Data, size_t Size, const std::function<void()>& Input);

} // namespace InputBudget
