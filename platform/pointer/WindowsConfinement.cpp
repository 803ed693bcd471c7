// Windows holds the pointer inside a rectangle of the screen itself (ClipCursor), over whatever window.
#include "platform/pointer/SystemConfinement.h"
#include "platform/pointer/WindowsCalls.h"

#include <QGuiApplication>

namespace {

TScreenEdges Held;

bool Clip(const TRect& Rect)
{
    Held = {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    return SystemClipCursor(&Held);
}

} // namespace

const TConfinement& Confinement()
{
    static const TConfinement None{[](QWindow*, const TRect&) { return false; }, [](const TRect&) {}, [] {},
                                   [] {}};
    // Windows lifts the confinement itself at times, as when another window comes to the front.
    static const TConfinement Windows{[](QWindow*, const TRect& Rect) { return Clip(Rect); },
                                      [](const TRect& Rect) { Clip(Rect); }, [] { SystemClipCursor(&Held); },
                                      [] { SystemClipCursor(nullptr); }};
    return QGuiApplication::platformName() == QLatin1String("windows") ? Windows : None;
}
