#include "platform/drawing/ZeroedPages.h"

#include <cstdlib>
#include <windows.h>

// Committed pages are zero until written and take memory only then. MEM_RESET and DiscardVirtualMemory
// leave the pages' contents undefined, which a picture that must read blank cannot take: decommitting
// gives the memory back, and committing again makes the pages zero once more.
TZeroedPages::TZeroedPages(size_t Bytes) : FBytes(Bytes ? Bytes : 1)
{
    FData =
        static_cast<unsigned char*>(VirtualAlloc(nullptr, FBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!FData)
        std::abort();
}

TZeroedPages::~TZeroedPages()
{
    VirtualFree(FData, 0, MEM_RELEASE);
}

void TZeroedPages::GiveBack(size_t From, size_t Bytes)
{
    if (From + Bytes > FBytes || !VirtualFree(FData + From, Bytes, MEM_DECOMMIT) ||
        !VirtualAlloc(FData + From, Bytes, MEM_COMMIT, PAGE_READWRITE))
        std::abort();
}
