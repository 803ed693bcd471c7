/*
 * Formats benchmark figures, checks them against their targets and computes the percentiles behind
 * them. Add prints a line at once and also keeps it, and the destructor writes the kept lines to
 * the file, replacing its former content. NaN stands for a figure that was not measured, from an
 * empty sample in Percentile through to the printed text.
 */
#include "Summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

std::string BoundText(const TBound& Bound)
{
    const char* Relation = Bound.Kind == TBound::AtMost    ? "<= "
                           : Bound.Kind == TBound::AtLeast ? ">= "
                                                           : "= ";
    // A labelled bound shows both its name and its number: label "2x base" with value 3.2 reads
    // "<= 2x base = 3.20".
    if (!Bound.Label.empty())
        return Relation + Bound.Label + " = " + FormatFigure(Bound.Value);
    char Number[32];
    std::snprintf(Number, sizeof Number, "%g", Bound.Value);
    std::string Text = Relation + std::string(Number);
    // A bound reads as a measure, 1.0 rather than 1, unless it is a count.
    if (Bound.Kind != TBound::Exactly && Text.find('.') == std::string::npos)
        Text += ".0";
    return Text;
}

} // namespace

TSummary::~TSummary()
{
    std::ofstream File(FPath, std::ios::trunc);
    for (const std::string& Line : FLines)
        File << Line << '\n';
}

void TSummary::Add(const std::string& Name, double Value, const TTarget& Target)
{
    // The first bound alone decides whether the figure is printed as a whole number.
    const bool Count = !Target.empty() && Target.front().Kind == TBound::Exactly;
    std::string Line =
        Name + ": " +
        (Count && !std::isnan(Value) ? std::to_string(std::lround(Value)) : FormatFigure(Value));
    if (!Meets(Value, Target)) {
        Line += " (target ";
        for (size_t I = 0; I < Target.size(); ++I)
            Line += (I ? ", " : "") + BoundText(Target[I]);
        Line += ")";
    }
    std::cout << Line << std::endl;
    FLines.push_back(Line);
}

bool Meets(double Value, const TTarget& Target)
{
    // An unmeasured figure misses any target that has a bound, but is no miss where none was set.
    if (std::isnan(Value))
        return Target.empty();
    return std::all_of(Target.begin(), Target.end(), [Value](const TBound& Bound) {
        switch (Bound.Kind) {
        case TBound::AtMost:
            return Value <= Bound.Value;
        case TBound::AtLeast:
            return Value >= Bound.Value;
        case TBound::Exactly:
            return Value == Bound.Value;
        }
        return false;
    });
}

// Three significant digits, trailing zeros kept so that every figure reads alike: enough to compare
// runs, few enough to read.
std::string FormatFigure(double Value)
{
    if (std::isnan(Value))
        return "not measured";
    char Text[32];
    // The '#' keeps trailing zeros: 2 becomes "2.00", and 1234 becomes "1.23e+03".
    std::snprintf(Text, sizeof Text, "%#.3g", Value);
    return Text;
}

double Median(std::vector<double> Values)
{
    return Percentile(std::move(Values), 0.5);
}

double Percentile(std::vector<double> Values, double Fraction)
{
    if (Values.empty())
        return NAN;
    std::sort(Values.begin(), Values.end());
    // Ranks count from 1: the median of four values has rank 2, the lower middle one, and fraction
    // 0.95 of ten values has rank 10. The clamp lifts the rank 0 of fraction 0 to the smallest
    // value.
    const double Rank = std::ceil(Fraction * double(Values.size()));
    const size_t Index = size_t(std::clamp(Rank, 1.0, double(Values.size()))) - 1;
    return Values[Index];
}
