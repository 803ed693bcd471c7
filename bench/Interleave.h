#pragma once
// Timing several contestants side by side: round after round, each runs a batch in turn, so that whatever
// else the machine does at a moment falls on all of them alike.

#include <functional>
#include <string>
#include <vector>

struct TContestant
{
    std::string Name;
    std::function<void()> Call;
};

// Seconds per call, [contestant][round]. Each batch lasts about BatchSeconds; the order turns every round.
std::vector<std::vector<double>> TimeInterleaved(const std::vector<TContestant>& Contestants, int Rounds,
                                                 double BatchSeconds);

// Per round, the first series divided by the smallest of the others; the median over the rounds.
double MedianRatioToBest(const std::vector<double>& Numerator,
                         const std::vector<const std::vector<double>*>& Denominators);
