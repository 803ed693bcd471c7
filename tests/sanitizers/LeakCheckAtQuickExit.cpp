// Preloaded into every process the suites start in the sanitizer builds. Where the program ends with
// quick_exit (on Wayland, with the toolkit still up), the leak check that would have run at exit runs
// then; only what nothing holds any more is reported, since the toolkit's objects are still reachable.
// Built without the sanitizers itself, it does nothing in a process that has no leak checker: a server
// or a tool the suites start.

#include <cstdlib>
#include <sanitizer/lsan_interface.h>

#pragma weak __lsan_do_leak_check

namespace {

[[maybe_unused]] const int Registered =
    __lsan_do_leak_check ? std::at_quick_exit([] { __lsan_do_leak_check(); }) : 0;

} // namespace
