#pragma once
// Inside the layer only: Qt's buffer for a window on a Wayland compositor, at each new size of the
// window, made and brought into memory before Qt paints it. Qt makes a fresh buffer of shared memory at
// every size and clears it whole before the first widget paints, and that clear brings the pages in
// one at a time: on a 3840 x 2160 window on headless sway, of the 33-39 ms from the compositor's
// configure to the window's commit (in the plain Qt way as in the program), 25-36 ms went to them.

#include <QObject>

class QEvent;
class QWidget;

class TWaylandWindowBuffer final : public QObject
{
public:
    // Watches Window's size while the watcher lives.
    explicit TWaylandWindowBuffer(QWidget& Window);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Prepare();

    QWidget& FWindow;
};
