#pragma once
// Inside the layer only: Qt's buffer for a window on a Wayland compositor, at each new size of the
// window, made and brought into memory before Qt paints it. Qt makes a fresh buffer of shared memory at
// every size and clears it whole before the first widget paints: on a 3840 x 2160 window the pages that
// clear brings in one by one took most of a resize step (25-36 ms of the 30-40 from the compositor's
// configure to the window's commit, in the plain Qt way as in the program).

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
