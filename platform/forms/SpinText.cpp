/*
 * Reads, filters and clamps a spin box's integer, working in 64 bits and narrowing to 32 only once
 * the value is known to fit.
 */
#include "platform/forms/SpinText.h"

#include "platform/Types.h"

#include <limits>

std::optional<int32_t> ParseSpinValue(std::string_view Text)
{
    bool Negative = false;
    if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
        Negative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    if (Text.empty())
        return std::nullopt;
    // One past the largest positive value is let through, so that -2147483648 reads.
    int64_t Magnitude = 0;
    for (char Digit : Text) {
        if (Digit < '0' || Digit > '9')
            return std::nullopt;
        Magnitude = Magnitude * 10 + (Digit - '0');
        // Checked after each digit, so a long run of digits cannot overflow Magnitude. 2147483648
        // passes here, but without a minus sign it is refused below.
        if (Magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return std::nullopt;
    }
    const int64_t Value = Negative ? -Magnitude : Magnitude;
    if (Value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(Value);
}

bool IsTypedCharacterAccepted(char32_t Character, char32_t DecimalSeparator)
{
    // Enter is a control character too, so it has to be refused before those are let through.
    if (Character == U'\r' || Character == U'\n')
        return false;
    const bool Control = Character < 0x20 || (Character >= 0x7F && Character < 0xA0);
    return Control || (Character >= U'0' && Character <= U'9') || Character == U'+' || Character == U'-' ||
           Character == DecimalSeparator;
}

int32_t ClampedSpinValue(int64_t Value, int32_t MinValue, int32_t MaxValue)
{
    // Equal limits mean no limits: with 0 and 0, 500 stays 500.
    if (MinValue == MaxValue)
        return Saturated(Value);
    if (Value < MinValue)
        return MinValue;
    if (Value > MaxValue)
        return MaxValue;
    return static_cast<int32_t>(Value);
}

int32_t SteppedSpinValue(int32_t Value, int32_t Steps, int32_t Increment, int32_t MinValue, int32_t MaxValue)
{
    // Widened first: 2147483647 + 1 becomes 2147483648 and is then clamped, instead of
    // overflowing.
    return ClampedSpinValue(int64_t{Value} + int64_t{Steps} * Increment, MinValue, MaxValue);
}
