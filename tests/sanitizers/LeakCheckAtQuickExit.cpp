// Linked into the program in the sanitizer builds. Where the program ends with quick_exit (on Wayland,
// with the toolkit still up), the leak check that would have run at exit runs then; only what nothing
// holds any more is reported, since the toolkit's objects are still reachable.

#include <cstdlib>
#include <sanitizer/lsan_interface.h>

namespace {

[[maybe_unused]] const int Registered = std::at_quick_exit([] { __lsan_do_leak_check(); });

} // namespace
