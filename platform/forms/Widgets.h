#pragma once
// Inside the layer only: the Qt widget under a window control.

#include "platform/forms/Controls.h"
#include "platform/forms/ScreenPainter.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

// Forwards painting, the mouse, resizing and activation to its control; its pictures reach the screen
// through its screen painter.
class TWindowWidget : public QWidget, public TControlWidget
{
public:
    explicit TWindowWidget(Qt::WindowFlags Flags = {});
    QWidget* Widget() override { return this; }
    // Paints only what can differ from what the screen shows, and sends only that to the display.
    void Repaint() override;
    void Invalidate() override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Press(QMouseEvent* Event);
    // The hold ends without a release of its own: the control hears that it lost the mouse.
    void LoseCapture();
    // From the first press on, the pointer leaving the window ends a hold, where that means the
    // compositor ended the press.
    void WatchForTheWindowsLeave();
    // Ends Qt's grab of the mouse, which Press takes when another button was already down.
    void ReleaseGrab();
    // The control's paint, as a list of drawing calls, into List.
    void Record(TDisplayList& List);
    // The screen painter, chosen when the widget first shows; none before.
    TScreenPainter* Screen();

    bool FHoldsMouse = false;
    QPointer<QWindow> FWatchedWindow;
    std::unique_ptr<TScreenPainter> FScreen;
};
