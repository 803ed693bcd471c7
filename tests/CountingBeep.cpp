// Stands in for the layer's own Beep at link time: a suite's object comes before the layer's library,
// so the spin box's beeps come here.

#include "CountingBeep.h"

#include "platform/forms/Beep.h"

#include <QApplication>

namespace {

uint64_t Beeps = 0;

} // namespace

void Beep()
{
    ++Beeps;
    QApplication::beep();
}

uint64_t BeepCount()
{
    return Beeps;
}
