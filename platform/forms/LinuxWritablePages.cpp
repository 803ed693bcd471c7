#include "platform/forms/WritablePages.h"

#include <algorithm>
#include <atomic>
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
// paint's own faults 25-36); six or eight took no less. Below a few megabytes a thread costs more
// than it saves.
constexpr size_t BytesPerThread = size_t(4) << 20;
constexpr unsigned MostThreads = 4;
// The threads take the range a slice at a time, the caller's own among them: on a busy machine a helper
// that gets no processor holds up the caller by a slice at most, not by its share of the range.
constexpr size_t SliceBytes = size_t(1) << 20;

// Memory painted before has its pages, and fresh memory none of them; memory the allocator had before
// (as a buffer in the process's own heap is) may have some of them.
bool AllPresent(unsigned char* First, size_t Pages, size_t PageSize)
{
    std::vector<unsigned char> Resident(Pages);
    if (mincore(First, Pages * PageSize, Resident.data()) != 0)
        return false;
    return std::all_of(Resident.begin(), Resident.end(), [](unsigned char Page) { return (Page & 1) != 0; });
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
    if (AllPresent(First, Pages, PageSize))
        return;
    const size_t SlicePages = std::max<size_t>(1, SliceBytes / PageSize);
    const size_t Slices = (Pages + SlicePages - 1) / SlicePages;
    std::atomic<size_t> Next{0};
    const auto Bring = [&] {
        for (size_t Slice = Next++; Slice < Slices; Slice = Next++) {
            const size_t Begin = Slice * SlicePages, Count = std::min(SlicePages, Pages - Begin);
            madvise(First + Begin * PageSize, Count * PageSize, MADV_POPULATE_WRITE);
        }
    };
    const unsigned Threads = unsigned(std::clamp<size_t>(
        std::min<size_t>(Pages * PageSize / BytesPerThread, std::thread::hardware_concurrency()), 1,
        MostThreads));
    std::vector<std::thread> Helpers;
    try {
        while (Helpers.size() + 1 < Threads)
            Helpers.emplace_back(Bring);
    } catch (const std::system_error&) {
        // Where the system has no thread to spare, the slices come in the threads there are.
    }
    Bring();
    for (std::thread& Helper : Helpers)
        Helper.join();
}
