#pragma once
// A plain window holding one curve panel of a given size, placed as the main window places it.

#include "curve/CurvePanel.h"
#include "curve/CurvePoints.h"
#include "platform/forms/Form.h"

#include <algorithm>
#include <memory>

inline void ResetCurvePoints()
{
    std::copy(std::begin(CurveStartPoints), std::end(CurveStartPoints), CurvePoints);
}

struct TPanelHost
{
    static constexpr int PanelLeft = 5;
    static constexpr int PanelTop = 35;

    TPanelHost(int Width, int Height) : Form(std::make_unique<TForm>(nullptr, Definition(Width, Height)))
    {
        Panel = new TMyPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(PanelLeft, PanelTop, Width, Height);
    }

    static TFormDefinition Definition(int Width, int Height)
    {
        TFormDefinition Result;
        Result.ClientWidth = Width + 2 * PanelLeft;
        Result.ClientHeight = Height + PanelTop + 10;
        Result.DoubleBuffered = true;
        return Result;
    }

    std::unique_ptr<TForm> Form;
    TMyPanel* Panel;
};
