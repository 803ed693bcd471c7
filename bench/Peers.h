#pragma once
// The panel's picture drawn without our layer, by plain QPainter and by Cairo, as a competent hand would
// draw it: a white field, the curve as one path stroked once, each handle as one filled square.

#include <QImage>

struct _cairo_surface;

// Both draw every pixel of an image in QImage::Format_ARGB32_Premultiplied.
void PaintWithQPainter(QImage& Image);

class TCairoPeer
{
public:
    // Draws straight into the image's pixels; the image outlives the peer.
    explicit TCairoPeer(QImage& Image);
    ~TCairoPeer();
    TCairoPeer(const TCairoPeer&) = delete;
    TCairoPeer& operator=(const TCairoPeer&) = delete;

    void Paint();

private:
    _cairo_surface* FSurface;
};
