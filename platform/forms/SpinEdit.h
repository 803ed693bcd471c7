#pragma once
// The spin box: an edit box for an integer with up and down step buttons.

#include "platform/forms/Controls.h"

#include <string>

class TSpinWidget;

struct TSpinEditDefinition
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TFontDefinition Font;
    bool ParentFont = true;
    int MaxValue = 0;
    int MinValue = 0;
    int Value = 0;
    int TabOrder = 0;
};

class TSpinEdit : public TWinControl
{
public:
    explicit TSpinEdit(TComponent* AOwner);
    void ReadDefinition(const TSpinEditDefinition& Definition);

    // The limits are stored as they come: neither the text nor the change event is touched.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }

    // The text read as an integer, not clamped; text that is no integer reads as MinValue.
    int Value() const;
    // Clamped to the limits unless they are equal, then shown as the text.
    void SetValue(int Value);

    std::string Text() const;
    void SetText(const std::string& Value);

    // Steps by the increment, Steps times, from Value, clamped to the limits.
    void Step(int Steps);

    TNotifyEvent OnChange;

    // What a step adds or takes away.
    static constexpr int Increment = 1;

protected:
    // Raised on every change of the text, whatever made it.
    virtual void Change();
    // The focus left the box: text that reads outside the limits is replaced by the clamped value.
    virtual void DoExit();

private:
    friend class TSpinWidget;
    TSpinWidget* SpinWidget() const;
    int SteppedValue(int Steps) const;

    int FMinValue = 0;
    int FMaxValue = 0;
};
