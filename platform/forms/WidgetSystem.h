#pragma once
// Inside the layer only: what a widget does differently on one windowing system than on another. Each
// system has its file of these, which also chooses a widget's screen painter (TScreenPainter::For).

#include <functional>

class QWidget;
class QWindow;

// Calls Lost, from the event loop, once the windowing system has destroyed Window's own window while it
// is shown without the program having asked: on X11 another client destroyed it, or a window manager
// that died took it with its frame. Qt does not notice, and keeps a window that no one can see, reach or
// close.
void WatchWindowLoss(QWidget* Window, std::function<void()> Lost);

// Whether the pointer leaving this window while a button is held means that the press has ended
// without a release: a Wayland compositor takes the pointer away so when it reconfigures an output.
bool LeavingEndsThePress(const QWindow& Window);
