#pragma once
// A plain window holding one curve panel of a given size, placed as the main window places it.

#include "curve/CurvePanel.h"
#include "curve/CurvePoints.h"
#include "platform/forms/Form.h"
#include "tests/Picture.h"

#include <algorithm>
#include <memory>

inline void ResetCurvePoints()
{
    std::copy(std::begin(CurveStartPoints), std::end(CurveStartPoints), CurvePoints);
}

struct TPanelHost
{
    // The window's face below the panel.
    static constexpr int BottomMargin = 10;

    TPanelHost(int Width, int Height) : Form(std::make_unique<TForm>(nullptr, Definition(Width, Height)))
    {
        Panel = new TMyPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(Picture::PanelOrigin.x(), Picture::PanelOrigin.y(), Width, Height);
    }

    static TFormDefinition Definition(int Width, int Height)
    {
        TFormDefinition Result;
        Result.ClientWidth = Width + 2 * Picture::PanelOrigin.x();
        Result.ClientHeight = Height + Picture::PanelOrigin.y() + BottomMargin;
        Result.DoubleBuffered = true;
        return Result;
    }

    std::unique_ptr<TForm> Form;
    TMyPanel* Panel;
};
