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

// In one change: each change reaches the toolkit, which finds the face again and lays out the control's
// text again in it, and the faces on the way (the default one at the new height, say) are never shown.
void ReadFontDefinition(TFont& Font, const TFontDefinition& Definition)
{
    TFont Read;
    Read.SetCharset(Definition.Charset);
    Read.SetColor(Definition.Color);
    Read.SetHeight(Definition.Height);
    Read.SetName(Definition.Name);
    Read.SetStyle(Definition.Style);
    Font.Assign(Read);
}
