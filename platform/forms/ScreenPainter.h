#pragma once
// Inside the layer only: how a widget's pictures reach the screen. A screen painter knows what the screen
// shows of the widget, so that a repaint paints only what changed, and it paces the paints to the display.
//
// A repaint, top to bottom: the control's paint is recorded as a list of drawing calls; the list is
// compared with what the screen shows; the calls are replayed only where the two differ; only that
// region goes to the display. Where the window's backing store keeps its pixels (X11, Windows) that
// happens before Repaint returns (TBackingStorePainter). A Wayland compositor shows nothing before its
// next frame, so there the newest picture is painted once a frame, just before it (TWaylandPresenter).

#include <functional>
#include <memory>

class QPainter;
class QRegion;
class QWidget;
class TDisplayList;

class TScreenPainter
{
public:
    // Records the control's paint into the list it is given, which keeps its storage from paint to paint.
    using TRecorder = std::function<void(TDisplayList&)>;

    // The painter for Widget on this platform, chosen once, when the widget first shows.
    static std::unique_ptr<TScreenPainter> For(QWidget& Widget, TRecorder Record);
    virtual ~TScreenPainter() = default;

    // The picture changed: painted where it differs from the screen, before returning where the backing
    // store keeps its pixels and at the next frame on Wayland.
    virtual void Repaint() = 0;
    // The picture may have changed anywhere: painted once the loop is idle, or at the next frame.
    virtual void Invalidate() = 0;
    // Qt asks for Region to be painted on Painter: an expose, a resize, the first show, or an image of
    // the widget (grab, render).
    virtual void Paint(QPainter& Painter, const QRegion& Region) = 0;
    // The widget's window has left the screen, and with it the window's surface.
    virtual void Hidden() = 0;

protected:
    // Qt also paints widgets into images of their own (grab, render); only its backing store is the screen.
    static bool PaintsOnScreen(const QWidget& Widget, QPainter& Painter);
};
