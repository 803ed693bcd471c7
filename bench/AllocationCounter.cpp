/*
 * Takes the place of glibc's allocation functions by defining them under the same names: they call
 * Count, then forward to a __libc_ function. While Counting is on, Count walks the stack and files
 * the call under this executable or a library, and under the calling address. Start resets this
 * shared state, Stop ends the counting, and the caller table stays readable for
 * PrintLibraryCallers until the next Start.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

extern "C" {
void* __libc_malloc(size_t Size);
void* __libc_calloc(size_t Count, size_t Size);
void* __libc_realloc(void* Block, size_t Size);
void* __libc_memalign(size_t Alignment, size_t Size);
}

namespace {

std::atomic<bool> Counting{false};
// backtrace and dladdr can allocate themselves; this flag lets such nested calls through
// uncounted, where they would otherwise recurse.
thread_local bool InHook = false;
AllocationCounter::TCounts Counts;
const void* OwnBase = nullptr;

struct TCaller
{
    void* Address;
    long Count;
};
// A fixed table, since a growing one would allocate inside the hook. Once 128 addresses are in,
// new ones are left out here but still counted in Counts.
TCaller Callers[128];
int CallerCount = 0;

bool InLibrary(const Dl_info& Info, const char* Name)
{
    return Info.dli_fname && std::strstr(Info.dli_fname, Name);
}

void NoteCaller(void* Address)
{
    for (int I = 0; I < CallerCount; ++I)
        if (Callers[I].Address == Address) {
            ++Callers[I].Count;
            return;
        }
    if (CallerCount < int(std::size(Callers)))
        Callers[CallerCount++] = {Address, 1};
}

// The first frame past the allocator and the C++ runtime says whose allocation it is.
__attribute__((noinline)) void Count()
{
    if (!Counting.load(std::memory_order_relaxed) || InHook)
        return;
    InHook = true;
    void* Frames[24];
    const int Depth = backtrace(Frames, 24);
    // Frame 0 is Count, kept a frame of its own by noinline, and frame 1 the replaced allocator
    // function, so the search starts at its caller.
    for (int I = 2; I < Depth; ++I) {
        Dl_info Info{};
        if (!dladdr(Frames[I], &Info))
            continue;
        if (InLibrary(Info, "libc.so") || InLibrary(Info, "libstdc++") || InLibrary(Info, "libgcc"))
            continue;
        if (Info.dli_fbase == OwnBase) {
            ++Counts.Ours;
            NoteCaller(Frames[I]);
        } else {
            ++Counts.Libraries;
            NoteCaller(Frames[I]);
        }
        break;
    }
    InHook = false;
}

} // namespace

extern "C" void* malloc(size_t Size)
{
    Count();
    return __libc_malloc(Size);
}

extern "C" void* calloc(size_t Number, size_t Size)
{
    Count();
    return __libc_calloc(Number, Size);
}

extern "C" void* realloc(void* Block, size_t Size)
{
    Count();
    return __libc_realloc(Block, Size);
}

extern "C" void* memalign(size_t Alignment, size_t Size)
{
    Count();
    return __libc_memalign(Alignment, Size);
}

extern "C" void* aligned_alloc(size_t Alignment, size_t Size)
{
    Count();
    return __libc_memalign(Alignment, Size);
}

extern "C" int posix_memalign(void** Result, size_t Alignment, size_t Size)
{
    Count();
    *Result = __libc_memalign(Alignment, Size);
    return *Result ? 0 : 12;
}

namespace AllocationCounter {

void Start()
{
    Dl_info Self{};
    // Start's own address gives the load base of the module it is linked into, which Count
    // compares with that of the calling frame.
    dladdr(reinterpret_cast<void*>(&Start), &Self);
    OwnBase = Self.dli_fbase;
    // The unwinder loads itself, allocating, on its first use: before counting begins.
    void* Frames[4];
    backtrace(Frames, 4);
    Counts = {};
    CallerCount = 0;
    Counting = true;
}

TCounts Stop()
{
    Counting = false;
    return Counts;
}

void PrintLibraryCallers(std::FILE* To, long PerMoves)
{
    for (int I = 0; I < CallerCount; ++I) {
        Dl_info Info{};
        dladdr(Callers[I].Address, &Info);
        // The offset is taken from the module's load base, so it does not depend on where the
        // module was loaded. 400 calls over 200 moves print as 2.00.
        std::fprintf(To, "  %.2f a move from %s (+0x%lx) in %s\n",
                     double(Callers[I].Count) / double(PerMoves), Info.dli_sname ? Info.dli_sname : "?",
                     long(static_cast<char*>(Callers[I].Address) - static_cast<char*>(Info.dli_fbase)),
                     Info.dli_fname && std::strrchr(Info.dli_fname, '/')
                         ? std::strrchr(Info.dli_fname, '/') + 1
                         : "?");
    }
}

} // namespace AllocationCounter
