#pragma once
// A fuzz input read as a stream of values; past its end every read gives zeros, so any input is a
// complete run.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class TFuzzInput
{
public:
    TFuzzInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

    bool AtEnd() const { return FOffset >= FSize; }

    uint8_t Byte() { return AtEnd() ? 0 : FData[FOffset++]; }

    // Little-endian, whatever the machine.
    template <typename T> T Take()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        uint8_t Bytes[sizeof(T)] = {};
        for (uint8_t& B : Bytes)
            B = Byte();
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(std::begin(Bytes), std::end(Bytes));
        T Value;
        std::memcpy(&Value, Bytes, sizeof Value);
        return Value;
    }

    int32_t Int32() { return Take<int32_t>(); }
    float FloatBits() { return Take<float>(); }

    // A length byte, then that many bytes, or what is left of the input.
    std::string Text()
    {
        const size_t Length = std::min<size_t>(Byte(), FSize - std::min(FOffset, FSize));
        std::string Result(reinterpret_cast<const char*>(FData + FOffset), Length);
        FOffset += Length;
        return Result;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FOffset = 0;
};
