#include "platform/forms/WritablePages.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// Linux 5.14 and later; an older system refuses the request, and the paint's own writes bring the pages.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// The system takes some 2.5 us a page of shared memory, most of it bookkeeping that threads share
// well: on a 3840 x 2160 window buffer four threads took 10-12 ms where one took 21-31 (and the
// paint's own faults 25-36). Below a few megabytes a thread costs more than it saves.
constexpr size_t BytesPerThread = size_t(4) << 20;
constexpr unsigned MostThreads = 4;

bool Present(unsigned char* Page, size_t PageSize)
{
    unsigned char Resident = 0;
    return mincore(Page, PageSize, &Resident) == 0 && (Resident & 1) != 0;
}

} // namespace

void MakeWritable(unsigned char* From, size_t Bytes)
{
    const size_t PageSize = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t Start = (uintptr_t(From) + PageSize - 1) / PageSize * PageSize;
    const uintptr_t End = (uintptr_t(From) + Bytes) / PageSize * PageSize;
    if (End <= Start)
        return;
    auto* const First = reinterpret_cast<unsigned char*>(Start);
    const size_t Pages = (End - Start) / PageSize;
    // Memory painted before has its pages; fresh memory has none of them yet.
    if (Present(First + Pages / 2 * PageSize, PageSize))
        return;
    const unsigned Threads = unsigned(std::clamp<size_t>(
        std::min<size_t>(Pages * PageSize / BytesPerThread, std::thread::hardware_concurrency()), 1,
        MostThreads));
    const auto Bring = [First, Pages, PageSize, Threads](unsigned Part) {
        const size_t Begin = Pages * Part / Threads, Finish = Pages * (Part + 1) / Threads;
        madvise(First + Begin * PageSize, (Finish - Begin) * PageSize, MADV_POPULATE_WRITE);
    };
    std::vector<std::thread> Helpers;
    unsigned Started = 1;
    try {
        for (; Started < Threads; ++Started)
            Helpers.emplace_back(Bring, Started);
    } catch (const std::system_error&) {
        // Where the system has no thread to spare, the parts left come in this one.
    }
    for (unsigned Part = Started; Part < Threads; ++Part)
        Bring(Part);
    Bring(0);
    for (std::thread& Helper : Helpers)
        Helper.join();
}
