#include "platform/forms/Panel.h"

#include "platform/drawing/DeviceContext.h"
#include "platform/forms/Conversions.h"
#include "platform/forms/Widgets.h"

#include <QPainter>

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner, new TWindowWidget)
{
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::Paint()
{
    HDC DC = Canvas()->Handle();
    if (!DC || !DC->Painter)
        return;
    QPainter& Painter = *DC->Painter;
    QRect Face(0, 0, DC->Width, DC->Height);
    if (Face.width() > 0 && Face.height() > 0) {
        const QColor Highlight = ToQColor(clBtnHighlight);
        const QColor Shadow = ToQColor(clBtnShadow);
        Painter.fillRect(Face.left(), Face.top(), Face.width(), 1, Highlight);
        Painter.fillRect(Face.left(), Face.top(), 1, Face.height(), Highlight);
        Painter.fillRect(Face.left(), Face.bottom(), Face.width(), 1, Shadow);
        Painter.fillRect(Face.right(), Face.top(), 1, Face.height(), Shadow);
        Face.adjust(1, 1, -1, -1);
    }
    Painter.fillRect(Face, ToQColor(Color()));
}
