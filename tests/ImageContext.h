#pragma once
// A device context for the suites that call the drawing library themselves: the calls are recorded as a
// panel's paint records them, and drawn onto the image when the context finishes.

#include "platform/drawing/DeviceContext.h"
#include "platform/drawing/DisplayList.h"

#include <QImage>
#include <QPainter>

class TImageContext
{
public:
    explicit TImageContext(QImage& Image) : FImage(Image), FList(Image.size()) {}
    ~TImageContext() { Finish(); }

    HDC Handle() { return &FDC; }

    void Finish()
    {
        if (!FDC.Recording)
            return;
        QPainter Painter(&FImage);
        FList.Draw(Painter);
        FDC.Recording = nullptr;
    }

private:
    QImage& FImage;
    TDisplayList FList;
    TDeviceContext FDC{.Width = FImage.width(), .Height = FImage.height(), .Recording = &FList};
};
