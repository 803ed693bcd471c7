#pragma once
// The panel: a plain raised box that paints its own face.

#include "platform/forms/Controls.h"

class TCustomPanel : public TCustomControl
{
public:
    explicit TCustomPanel(TComponent* AOwner);

protected:
    // A one-pixel raised bevel around a face in the panel's colour.
    void Paint() override;
};

class TPanel : public TCustomPanel
{
public:
    using TCustomPanel::TCustomPanel;
};
