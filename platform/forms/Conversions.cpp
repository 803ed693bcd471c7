#include "platform/forms/Conversions.h"

#include <QFontDatabase>
#include <QPalette>
#include <algorithm>
#include <cstdlib>

namespace {

QPalette::ColorRole SystemColorRole(unsigned Index)
{
    switch (Index) {
    case 8:
        return QPalette::WindowText;
    case 16:
        return QPalette::Dark;
    case 20:
        return QPalette::Light;
    default:
        return QPalette::Window;
    }
}

// Whether the face, or a face put in its place, is installed.
bool Installed(const QString& Face)
{
    if (QFontDatabase::hasFamily(Face))
        return true;
    const QStringList Substitutes = QFont::substitutes(Face);
    return std::any_of(Substitutes.begin(), Substitutes.end(), QFontDatabase::hasFamily);
}

// A face for Japanese, to fall back on where the face named is not installed; empty where there is none.
QString JapaneseFace()
{
    static const QString Face = [] {
        const QStringList Faces = QFontDatabase::families(QFontDatabase::Japanese);
        return Faces.isEmpty() ? QString() : Faces.front();
    }();
    return Face;
}

} // namespace

QColor ToQColor(TColor Color)
{
    if ((Color & 0xFF000000) == 0xFF000000)
        return QPalette().color(SystemColorRole(Color & 0xFF));
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QFont ToQFont(const TFont& Font)
{
    QFont Result(ToQString(Font.Name()));
    // As the face for a character set: where the face named is missing, one that has its characters,
    // so that the digits and the Japanese text come from one face.
    if (Font.Charset() == SHIFTJIS_CHARSET && !Installed(Result.family()))
        if (const QString Fallback = JapaneseFace(); !Fallback.isEmpty())
            Result.setFamilies({Result.family(), Fallback});
    if (Font.Height() != 0)
        Result.setPixelSize(std::abs(Font.Height()));
    Result.setBold(Font.Style().Contains(fsBold));
    Result.setItalic(Font.Style().Contains(fsItalic));
    Result.setUnderline(Font.Style().Contains(fsUnderline));
    Result.setStrikeOut(Font.Style().Contains(fsStrikeOut));
    return Result;
}

QPalette TextPalette(TColor Color)
{
    QPalette Palette; // nothing of its own: everything as the window's
    if (Color != clWindowText)
        for (QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            Palette.setColor(Role, ToQColor(Color));
    return Palette;
}
