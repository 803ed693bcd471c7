#include "platform/Types.h"
#include "platform/drawing/ZeroedPages.h"

#include <sys/mman.h>
#include <unistd.h>

// A private anonymous mapping: the kernel maps its zero page until a page is written. MADV_DONTNEED
// drops the pages at once, and they fault in zeroed again; MADV_FREE would keep them counted until the
// system runs short, and keep what was written until then.
TZeroedPages::TZeroedPages(size_t Bytes) : FBytes(Bytes ? Bytes : 1)
{
    void* Pages = mmap(nullptr, FBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    VERIFY(Pages != MAP_FAILED);
    FData = static_cast<unsigned char*>(Pages);
}

TZeroedPages::~TZeroedPages()
{
    munmap(FData, FBytes);
}

void TZeroedPages::GiveBack(size_t From, size_t Bytes)
{
    VERIFY(From % size_t(sysconf(_SC_PAGESIZE)) == 0 && From + Bytes <= FBytes);
    VERIFY(madvise(FData + From, Bytes, MADV_DONTNEED) == 0);
}
