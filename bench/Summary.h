#pragma once
// The figures a benchmark run ends with: one `name: value` a line, a figure that misses its target
// saying so on its line. Also the order statistics the figures are made of.

#include <string>
#include <vector>

struct TBound
{
    enum TKind
    {
        AtMost,
        AtLeast,
        Exactly
    } Kind;
    double Value;
    // How the bound reads when it is not a plain number, e.g. "1.5x 364x337".
    std::string Label = {};
};

using TTarget = std::vector<TBound>;

// Lines go to standard output as they come and, all together, to the file when the summary goes.
class TSummary
{
public:
    explicit TSummary(std::string Path) : FPath(std::move(Path)) {}
    ~TSummary();

    void Add(const std::string& Name, double Value, const TTarget& Target = {});

private:
    std::string FPath;
    std::vector<std::string> FLines;
};

bool Meets(double Value, const TTarget& Target);
std::string FormatFigure(double Value);

double Median(std::vector<double> Values);
// The nearest-rank percentile, Fraction in [0, 1].
double Percentile(std::vector<double> Values, double Fraction);
