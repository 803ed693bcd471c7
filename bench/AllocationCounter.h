#pragma once
// Counts the heap allocations a stretch of code makes, through malloc itself, which operator new and Qt
// both go through. Each is put down to whoever called the allocator: code of this executable (the program's
// own, linked in statically) or a shared library (Qt's own work inside QPainter, QRegion and the like).

#include <cstdio>

namespace AllocationCounter {

struct TCounts
{
    long Ours = 0;
    long Libraries = 0;
};

void Start();
TCounts Stop();
// The functions that called the allocator since the last Start, with how often, and where they are.
void PrintLibraryCallers(std::FILE* To, long PerMoves);

} // namespace AllocationCounter
