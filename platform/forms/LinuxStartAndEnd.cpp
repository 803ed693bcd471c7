// X11 and Wayland.
#include "platform/forms/StartAndEnd.h"
#include "platform/forms/WaylandDecorations.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <malloc.h>

void PrepareTheWindowingSystem(const std::optional<std::string>& AskedPlatform)
{
    LeaveWindowFramesToTheCompositor(AskedPlatform);
}

// Qt's texts are UTF-8 whatever the locale says, and so are the window's title and the program's
// captions. Where the locale's characters are something else, the X11 title that older window managers
// show (WM_NAME) would be converted from the wrong encoding and come out garbled.
void KeepCharactersUtf8()
{
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Qt 6.4's Wayland platform can hang for ever while it closes its connection: its reading thread may be
// told to stop just after the main thread prepared a read on its behalf, so that read never ends, and the
// thread that reads frame events waits for it without end. Nothing the program holds needs the
// connection closed in order (the compositor lets go of a client's objects when the client goes), so
// there the program ends once its forms are gone, and leaves the toolkit up: no destructor runs and no
// atexit handler, only what was registered with at_quick_exit.
void EndNowWhereClosingTheToolkitCanHang()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    std::fflush(nullptr);
    std::quick_exit(0);
}

void ReturnFreedMemory()
{
    malloc_trim(0);
}
