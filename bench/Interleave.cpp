/*
 * Measures contestants in batches and compares the resulting series. TimeInterleaved first warms
 * up and calibrates each contestant, then runs the rounds with those fixed call counts and stores
 * seconds per call. The series share their round index, which lets MedianRatioToBest divide only
 * times taken close together.
 */
#include "Interleave.h"

#include "Summary.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using TClock = std::chrono::steady_clock;

double SecondsFor(const TContestant& Contestant, int Calls)
{
    const auto Start = TClock::now();
    for (int I = 0; I < Calls; ++I)
        Contestant.Call();
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

// Enough calls to fill a batch, found by doubling until one takes a tenth of it.
int CallsPerBatch(const TContestant& Contestant, double BatchSeconds)
{
    int Calls = 1;
    double Seconds = SecondsFor(Contestant, Calls);
    while (Seconds < BatchSeconds / 10 && Calls < (1 << 20)) {
        Calls *= 2;
        Seconds = SecondsFor(Contestant, Calls);
    }
    // With batches of 0.004 s, doubling stops at 0.0004 s: if 64 calls took 0.0005 s, a batch gets
    // 512. A call longer than a batch still runs once.
    return std::max(1, int(std::lround(BatchSeconds / (Seconds / Calls))));
}

} // namespace

std::vector<std::vector<double>> TimeInterleaved(const std::vector<TContestant>& Contestants, int Rounds,
                                                 double BatchSeconds)
{
    std::vector<int> Calls;
    for (const TContestant& Contestant : Contestants) {
        Contestant.Call(); // first-touch costs: caches, lazily built state, page faults
        Calls.push_back(CallsPerBatch(Contestant, BatchSeconds));
    }
    const size_t Count = Contestants.size();
    std::vector<std::vector<double>> PerCall(Count, std::vector<double>(size_t(Rounds)));
    for (int Round = 0; Round < Rounds; ++Round) {
        for (size_t Turn = 0; Turn < Count; ++Turn) {
            // Each round starts one contestant later: of three, round 1 runs 1, 2, 0.
            const size_t C = (Turn + size_t(Round)) % Count;
            PerCall[C][size_t(Round)] = SecondsFor(Contestants[C], Calls[C]) / Calls[C];
        }
    }
    return PerCall;
}

double MedianRatioToBest(const std::vector<double>& Numerator,
                         const std::vector<const std::vector<double>*>& Denominators)
{
    std::vector<double> Ratios;
    for (size_t Round = 0; Round < Numerator.size(); ++Round) {
        // The best is chosen anew each round, so different denominators may supply it.
        double Best = INFINITY;
        for (const std::vector<double>* Denominator : Denominators)
            Best = std::min(Best, (*Denominator)[Round]);
        Ratios.push_back(Numerator[Round] / Best);
    }
    return Median(Ratios);
}
