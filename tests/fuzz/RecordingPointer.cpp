/*
 * Defines ClipCursor so that each call is logged in order and gets a preset answer.
 */
#include "RecordingPointer.h"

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

bool ClipCursor(const TRect* Rect)
{
    RecordingPointer::Clips().push_back(Rect ? RecordingPointer::TClip(*Rect) : std::nullopt);
    // Freeing the pointer succeeds even while confinement is set to fail.
    return Rect ? Confines : true;
}
