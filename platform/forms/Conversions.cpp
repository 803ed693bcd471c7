#include "platform/forms/Conversions.h"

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
    if (Font.Height() != 0)
        Result.setPixelSize(std::abs(Font.Height()));
    Result.setBold(Font.Style().Contains(fsBold));
    Result.setItalic(Font.Style().Contains(fsItalic));
    Result.setUnderline(Font.Style().Contains(fsUnderline));
    Result.setStrikeOut(Font.Style().Contains(fsStrikeOut));
    return Result;
}
