#pragma once
// Inside the layer only: the Qt widget under a window control.

#include "platform/forms/Controls.h"

#include <QWidget>

// Forwards painting, the mouse, resizing and activation to its control.
class TWindowWidget : public QWidget, public TControlWidget
{
public:
    explicit TWindowWidget(Qt::WindowFlags Flags = {});
    QWidget* Widget() override { return this; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void Press(QMouseEvent* Event, bool DoubleClick);
    void LoseMouse();

    bool FHoldsMouse = false;
};
