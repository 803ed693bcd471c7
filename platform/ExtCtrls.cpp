/*
 * Paints a panel from the outside in: the bevel rings first, then the face in what they leave,
 * then the caption over it. The setters store their value and invalidate, so a change shows at the
 * next paint.
 */
#include "platform/ExtCtrls.h"

#include "platform/Bridge.h"

#include <QPainter>

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner, new TWindowWidget(this))
{
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TBevelCut Value)
{
    FBevelOuter = Value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value)
{
    FBevelWidth = Value;
    Invalidate();
}

void TCustomPanel::Paint()
{
    HDC DC = Canvas()->Handle();
    if (!DC || !DC->Painter)
        return;
    QPainter& Painter = *DC->Painter;
    QRect Face(0, 0, DC->Width, DC->Height);
    if (FBevelOuter == bvRaised || FBevelOuter == bvLowered) {
        const bool Raised = FBevelOuter == bvRaised;
        const QColor TopLeft = ToQColor(Raised ? clBtnHighlight : clBtnShadow);
        const QColor BottomRight = ToQColor(Raised ? clBtnShadow : clBtnHighlight);
        // Each ring takes one pixel off every side of Face: a width of 1 on a 185 × 41 panel
        // leaves 183 × 39 for the colour and caption. The size tests end the loop when the bevel
        // is wider than the panel.
        for (int Ring = 0; Ring < FBevelWidth && Face.width() > 0 && Face.height() > 0; ++Ring) {
            Painter.fillRect(Face.left(), Face.top(), Face.width(), 1, TopLeft);
            Painter.fillRect(Face.left(), Face.top(), 1, Face.height(), TopLeft);
            Painter.fillRect(Face.left(), Face.bottom(), Face.width(), 1, BottomRight);
            Painter.fillRect(Face.right(), Face.top(), 1, Face.height(), BottomRight);
            Face.adjust(1, 1, -1, -1);
        }
    }
    Painter.fillRect(Face, ToQColor(Color()));
    if (!Caption().empty()) {
        Painter.setPen(ToQColor(Font()->Color()));
        Painter.setFont(ToQFont(*Font()));
        Painter.drawText(Face, Qt::AlignCenter, ToQString(Caption()));
    }
}
