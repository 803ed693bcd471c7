#pragma once
// The spin box's text rules, free of any window: what typing may insert and what the text reads as.

#include <cstdint>
#include <optional>
#include <string_view>

// The whole text as a decimal signed 32-bit integer: an optional sign and at least one digit, nothing else.
std::optional<int32_t> ParseSpinValue(std::string_view Text);

// Typing inserts only digits, the signs, the decimal separator and control characters other than Enter.
bool IsTypedCharacterAccepted(char32_t Character, char32_t DecimalSeparator);

// Value + Steps × Increment, clamped to [MinValue, MaxValue]; with equal limits, only to the 32-bit range.
int32_t SteppedSpinValue(int32_t Value, int32_t Steps, int32_t Increment, int32_t MinValue, int32_t MaxValue);

// A value written to the spin box: clamped to [MinValue, MaxValue] unless the two are equal. Below
// MinValue gives MinValue, else above MaxValue gives MaxValue, even where MinValue is above MaxValue.
int32_t ClampedSpinValue(int64_t Value, int32_t MinValue, int32_t MaxValue);
