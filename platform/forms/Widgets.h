#pragma once
// Inside the layer only: the Qt widget under a window control.

#include "platform/forms/Controls.h"
#include "platform/forms/ShownFrame.h"

#include <QWidget>
#include <optional>

// Forwards painting, the mouse, resizing and activation to its control. A paint is recorded first and then
// drawn, clipped to what the toolkit asks for.
class TWindowWidget : public QWidget, public TControlWidget
{
public:
    explicit TWindowWidget(Qt::WindowFlags Flags = {});
    QWidget* Widget() override { return this; }
    // Paints only what can differ from what the screen shows, and sends only that to the display.
    void Repaint() override;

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
    // Ends the hold Press takes when another button was already down.
    void LetGoOfMouse();
    // The control's paint, as a list of drawing calls.
    TDisplayList Record();
    bool PaintsOnScreen(QPainter& Painter) const;

    bool FHoldsMouse = false;
    TShownFrame FShown;
    // What Repaint recorded, for the paint it asks for.
    std::optional<TFrameChange> FPending;
};
