#pragma once
// Inside the layer only: memory that is about to be painted whole, brought in before the paint. Fresh
// shared memory gets each page from the system only as the first write to it traps, one page at a
// time; asked for all at once, and by a few threads side by side, the same pages come several times
// sooner.

#include <cstddef>

// The pages of Bytes from From on become present and writable, their contents as they were. A range
// whose pages are already there costs next to nothing; a page it holds only in part is left alone.
void MakeWritable(unsigned char* From, size_t Bytes);
