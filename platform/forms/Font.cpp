#include "platform/forms/Font.h"

void TFont::Assign(const TFont& Source)
{
    const bool Same = FCharset == Source.FCharset && FColor == Source.FColor && FHeight == Source.FHeight &&
                      FName == Source.FName && FStyle == Source.FStyle;
    if (Same)
        return;
    FCharset = Source.FCharset;
    FColor = Source.FColor;
    FHeight = Source.FHeight;
    FName = Source.FName;
    FStyle = Source.FStyle;
    if (OnChange)
        OnChange();
}

void ReadFontDefinition(TFont& Font, const TFontDefinition& Definition)
{
    Font.SetCharset(Definition.Charset);
    Font.SetColor(Definition.Color);
    Font.SetHeight(Definition.Height);
    Font.SetName(Definition.Name);
    Font.SetStyle(Definition.Style);
}
