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
