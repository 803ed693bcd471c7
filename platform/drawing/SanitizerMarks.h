#pragma once
// Inside the layer only: memory the program keeps for later use but must not touch meanwhile, marked so
// that the address sanitizer stops at any touch, where the build has it; nothing elsewhere.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLOSED_CURVE_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define CLOSED_CURVE_ASAN 1
#endif
#ifdef CLOSED_CURVE_ASAN
#include <sanitizer/asan_interface.h>
#endif

// A touch of memory already marked is reported here, as a use after delete.
inline void MarkUnusable(void* Start, size_t Size)
{
#ifdef CLOSED_CURVE_ASAN
    static_cast<void>(*static_cast<volatile const unsigned char*>(Start));
    ASAN_POISON_MEMORY_REGION(Start, Size);
#else
    static_cast<void>(Start);
    static_cast<void>(Size);
#endif
}

inline void MarkUsable(void* Start, size_t Size)
{
#ifdef CLOSED_CURVE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(Start, Size);
#else
    static_cast<void>(Start);
    static_cast<void>(Size);
#endif
}
