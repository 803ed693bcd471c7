#pragma once
// The command line, read before the platform starts: help and the version need no display, so the manual
// page can be made from them while the program builds. The toolkit's own options pass through untouched,
// for the toolkit to read when it starts.

#include <iosfwd>
#include <optional>

// The exit status when the command line asks for something other than the window: help, the version, or
// a mistake, which is told on Err with the usage (2). Help or the version that could not be written to
// Out is told on Err too (1). Nothing when the program goes on to open its window.
std::optional<int> ReadCommandLine(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err);
