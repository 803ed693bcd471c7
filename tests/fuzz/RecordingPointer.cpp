#include "RecordingPointer.h"

#include "platform/forms/Controls.h"
#include "platform/pointer/Pointer.h"

namespace {

bool Confines = true;

} // namespace

std::vector<RecordingPointer::TClip>& RecordingPointer::Clips()
{
    static std::vector<TClip> Calls;
    return Calls;
}

void RecordingPointer::SetConfines(bool Value)
{
    Confines = Value;
}

bool GetWindowRect(HWND Window, TRect* Rect)
{
    if (!Window || !Rect)
        return false;
    const TPoint Origin = Window->ClientToScreen({0, 0});
    *Rect = {Origin.X, Origin.Y, Origin.X + Window->Width(), Origin.Y + Window->Height()};
    return true;
}

bool ClipCursor(const TRect* Rect)
{
    RecordingPointer::Clips().push_back(Rect ? RecordingPointer::TClip(*Rect) : std::nullopt);
    return Rect ? Confines : true;
}
