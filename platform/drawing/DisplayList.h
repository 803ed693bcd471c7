#pragma once
// Inside the layer only: the drawing calls of one paint, in their order, for a surface of one size.

#include "platform/drawing/DrawingCall.h"

#include <QRegion>
#include <QSize>
#include <vector>

class TDisplayList
{
public:
    explicit TDisplayList(QSize Surface) : FSurface(Surface) {}

    QSize Surface() const { return FSurface; }

    // A clear hides everything drawn before it, so that is dropped.
    void Add(TDrawingCall Call);
    void Draw(QPainter& Painter) const;

    // Where a surface showing Last has to be painted again to show this list: outside it, the two
    // paints leave every pixel the same.
    QRegion ChangedSince(const TDisplayList& Last) const;

private:
    QSize FSurface;
    std::vector<TDrawingCall> FCalls;
};
