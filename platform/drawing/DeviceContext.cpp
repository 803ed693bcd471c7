#include "platform/drawing/DeviceContext.h"

#include "platform/drawing/DisplayList.h"

#include <QPainter>

bool TDeviceContext::Usable() const
{
    return Recording || (Painter && Painter->isActive());
}

void TDeviceContext::Draw(TDrawingCall Call) const
{
    if (Recording)
        Recording->Add(std::move(Call));
    else if (Painter)
        ::Draw(*Painter, Call, QSize(Width, Height));
}
