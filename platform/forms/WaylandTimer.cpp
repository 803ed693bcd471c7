#include "platform/forms/WaylandTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace {

timespec AsTimespec(std::chrono::nanoseconds Since)
{
    const auto Seconds = std::chrono::floor<std::chrono::seconds>(Since);
    return {time_t(Seconds.count()), long((Since - Seconds).count())};
}

} // namespace

// The toolkit's timers count whole milliseconds, a twentieth to a quarter of a frame: a paint meant for
// the last moment before a frame would come up to a millisecond early. A timer descriptor on the
// steady clock (CLOCK_MONOTONIC) wakes to the microsecond, through the same event loop.
TWaylandTimer::TWaylandTimer() : FDescriptor(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (FDescriptor < 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(FDescriptor, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Expired(); });
}

TWaylandTimer::~TWaylandTimer()
{
    FNotifier.reset();
    if (FDescriptor >= 0)
        close(FDescriptor);
}

void TWaylandTimer::WakeAt(TTime When, std::function<void()> Then)
{
    FThen = std::move(Then);
    // A moment already past still wakes, from the loop: zero would disarm the descriptor.
    itimerspec Spec{};
    Spec.it_value = AsTimespec(std::max(When.time_since_epoch(), std::chrono::nanoseconds(1)));
    if (FDescriptor < 0 || timerfd_settime(FDescriptor, TFD_TIMER_ABSTIME, &Spec, nullptr) != 0) {
        // Without a descriptor the wakeup comes at once rather than never.
        std::function<void()> Now = std::exchange(FThen, nullptr);
        Now();
    }
}

void TWaylandTimer::Cancel()
{
    FThen = nullptr;
    const itimerspec Disarmed{};
    if (FDescriptor >= 0)
        timerfd_settime(FDescriptor, 0, &Disarmed, nullptr);
}

void TWaylandTimer::Expired()
{
    uint64_t Expirations = 0;
    if (read(FDescriptor, &Expirations, sizeof Expirations) != sizeof Expirations)
        return;
    if (std::function<void()> Then = std::exchange(FThen, nullptr))
        Then();
}
