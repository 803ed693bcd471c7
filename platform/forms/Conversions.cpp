#include "platform/forms/Conversions.h"

#include <QFontDatabase>
#include <QHash>
#include <QPalette>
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

// Installed under that very name. A name the system knows only as another face's alias is not: the
// toolkit resolves it as it loads the face, and asking the system's font configuration here as well
// would cost as much again at start-up.
bool IsInstalled(const QString& Family)
{
    static const QStringList Installed = QFontDatabase::families();
    return Installed.contains(Family, Qt::CaseInsensitive);
}

// The face the toolkit is to look for: the one named where it is installed, else the first installed face
// put in its place; empty where none is. Asked for a face it does not have, the toolkit would go through
// the system's whole list of fallbacks before it tried the face put in its place. Fonts installed while
// the program runs stay unknown to the toolkit, so the answer holds for as long as the program runs.
QString InstalledFace(const QString& Named)
{
    static QHash<QString, QString> Known;
    if (const auto It = Known.constFind(Named); It != Known.constEnd())
        return *It;
    QString Face;
    if (IsInstalled(Named))
        Face = Named;
    else
        for (const QString& Substitute : QFont::substitutes(Named))
            if (IsInstalled(Substitute)) {
                Face = Substitute;
                break;
            }
    Known.insert(Named, Face);
    return Face;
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
    const QString Named = ToQString(Font.Name());
    const QString Face = InstalledFace(Named);
    QFont Result(Face.isEmpty() ? Named : Face);
    // As the face for a character set: where the face named is missing, one that has its characters,
    // so that the digits and the Japanese text come from one face.
    if (Font.Charset() == SHIFTJIS_CHARSET && Face.isEmpty())
        if (const QString Fallback = JapaneseFace(); !Fallback.isEmpty())
            Result.setFamilies({Named, Fallback});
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
