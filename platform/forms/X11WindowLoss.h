#pragma once
// Inside the layer only: word that a window's X window is gone without the program having asked.

#include <functional>

class QWidget;

// Calls Lost, from the event loop, once the X server has destroyed Window's own X window while the
// window is shown: another client destroyed it, or a window manager that died took it with its frame.
// Qt does not notice, and keeps a window that no one can see, reach or close. Nothing elsewhere.
void WatchX11WindowLoss(QWidget* Window, std::function<void()> Lost);
