#include "platform/forms/DefaultFontInPlace.h"

// Before the toolkit's private header, which names the system's window handles: they are the layer's.
#include "platform/Types.h"

#include <QGuiApplication>
#include <QtGui/private/qguiapplication_p.h>
#include <utility>

// Qt has no public way to this: setting the application's font tells every widget, twice, and leaves
// the font set for good, so that the desktop's font would no longer reach the program's menus.
TDefaultFontInPlace::TDefaultFontInPlace(const QFont& Font) : FFont(Font)
{
    // The toolkit's own default is looked up first, so that it is there to go back to.
    QGuiApplication::font();
    FDefault = std::exchange(QGuiApplicationPrivate::app_font, &FFont);
}

TDefaultFontInPlace::~TDefaultFontInPlace()
{
    QGuiApplicationPrivate::app_font = FDefault;
}
