#include "platform/forms/WaylandTimer.h"

#include <algorithm>
#include <utility>

TWaylandTimer::TWaylandTimer()
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        if (FThen)
            FThen();
    });
}

// The toolkit's timers count whole milliseconds: a wakeup comes up to one early rather than late.
void TWaylandTimer::WakeAt(TTime When, std::function<void()> Then)
{
    FThen = std::move(Then);
    const auto Wait = std::chrono::floor<std::chrono::milliseconds>(When - Now());
    FTimer.start(std::max(Wait, std::chrono::milliseconds(0)));
}
