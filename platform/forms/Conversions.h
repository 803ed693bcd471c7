#pragma once
// Inside the layer only: the program's colours, fonts and texts as Qt takes them.

#include "platform/Types.h"
#include "platform/forms/Font.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <string>

QColor ToQColor(TColor Color);
QFont ToQFont(const TFont& Font);
// The text colours for a font's colour: the theme's own for the window text colour, else that colour.
QPalette TextPalette(TColor Color);

inline QString ToQString(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

inline std::string ToStdString(const QString& Text)
{
    return Text.toStdString();
}
