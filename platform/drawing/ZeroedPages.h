#pragma once
// Inside the layer only: memory straight from the system, whole pages that read as zero until written,
// which the system hands out page by page as they are first written. Given back, the pages leave the
// process and read as zero again, while the addresses stay ours: a picture over them stays valid.

#include <cstddef>

class TZeroedPages
{
public:
    explicit TZeroedPages(size_t Bytes);
    ~TZeroedPages();
    TZeroedPages(const TZeroedPages&) = delete;
    TZeroedPages& operator=(const TZeroedPages&) = delete;

    unsigned char* Data() const { return FData; }
    size_t Size() const { return FBytes; }

    // The pages of Bytes from From back to the system, to read as zero when next read or written. From
    // is a multiple of a page; the last page counts whole.
    void GiveBack(size_t From, size_t Bytes);

private:
    unsigned char* FData = nullptr;
    size_t FBytes = 0;
};
