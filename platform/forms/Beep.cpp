/*
 * Sounds the desktop's alert by passing the request to Qt.
 */
#include "platform/forms/Beep.h"

#include <QApplication>

void Beep()
{
    QApplication::beep();
}
