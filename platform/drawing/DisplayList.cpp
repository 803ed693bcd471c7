#include "platform/drawing/DisplayList.h"

#include <algorithm>

void TDisplayList::Add(TDrawingCall Call)
{
    if (Call.Kind == TDrawingCall::Clear)
        FCalls.clear();
    FCalls.push_back(std::move(Call));
}

// As the handles are drawn, an outline and the fill inside it go as one fill.
void TDisplayList::Draw(QPainter& Painter) const
{
    for (size_t I = 0; I < FCalls.size(); ++I) {
        const std::optional<TDrawingCall> Pair =
            I + 1 < FCalls.size() ? AsOneFill(FCalls[I], FCalls[I + 1]) : std::nullopt;
        ::Draw(Painter, Pair ? *Pair : FCalls[I], FSurface);
        if (Pair)
            ++I;
    }
}

// Call by call: where both lists hold the same call it draws the same on the same pixels, so a pixel that
// no differing call can touch goes through both paints alike.
QRegion TDisplayList::ChangedSince(const TDisplayList& Last) const
{
    if (FSurface != Last.FSurface)
        return QRegion(0, 0, FSurface.width(), FSurface.height());
    QRegion Changed;
    const size_t Count = std::max(FCalls.size(), Last.FCalls.size());
    for (size_t I = 0; I < Count; ++I) {
        const TDrawingCall* Now = I < FCalls.size() ? &FCalls[I] : nullptr;
        const TDrawingCall* Then = I < Last.FCalls.size() ? &Last.FCalls[I] : nullptr;
        if (Now && Then && *Now == *Then)
            continue;
        if (Now)
            Changed += TouchedBounds(*Now, FSurface);
        if (Then)
            Changed += TouchedBounds(*Then, FSurface);
    }
    return Changed;
}
