#pragma once
// The font a control writes its text in, and the font as a form definition gives it.

#include "platform/Types.h"

#include <functional>
#include <string>

class TFont
{
public:
    TFontCharset Charset() const { return FCharset; }
    TColor Color() const { return FColor; }
    // Negative: the character height in pixels; positive: the cell height, internal leading included.
    int Height() const { return FHeight; }
    const std::string& Name() const { return FName; }
    TFontStyles Style() const { return FStyle; }

    void SetCharset(TFontCharset Value) { Change(FCharset, Value); }
    void SetColor(TColor Value) { Change(FColor, Value); }
    void SetHeight(int Value) { Change(FHeight, Value); }
    void SetName(const std::string& Value) { Change(FName, Value); }
    void SetStyle(TFontStyles Value) { Change(FStyle, Value); }
    void Assign(const TFont& Source);

    std::function<void()> OnChange;

private:
    template <typename T> void Change(T& Field, const T& Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        if (OnChange)
            OnChange();
    }

    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    int FHeight = -11;
    std::string FName = "Sans Serif";
    TFontStyles FStyle;
};

struct TFontDefinition
{
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int Height = -11;
    std::string Name;
    TFontStyles Style;
};

// Sets the font as a form definition gives it.
void ReadFontDefinition(TFont& Font, const TFontDefinition& Definition);
