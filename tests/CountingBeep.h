#pragma once
// The warning sound, counted: the suites that link CountingBeep.cpp hear every beep the layer sounds,
// which on the desktop goes to the windowing system where no test can hear it.

#include <cstdint>

uint64_t BeepCount();
