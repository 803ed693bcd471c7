#pragma once
// The platform's warning sound, for input a control refuses.

#include <cstdint>

void Beep();

// How many times Beep has sounded since the program started: the sound goes to the windowing system,
// where no test can hear it.
uint64_t BeepCount();
