#pragma once
// The pointer calls, recorded instead of carried out: what the panel asked of the pointer, in order.

#include "platform/Types.h"

#include <optional>
#include <vector>

namespace RecordingPointer {

// One ClipCursor call: the rectangle, or none to free the pointer.
using TClip = std::optional<TRect>;

std::vector<TClip>& Clips();

// What ClipCursor answers for a rectangle: whether the pointer is then really held inside it.
void SetConfines(bool Value);

} // namespace RecordingPointer
