#pragma once
// Inside the layer only: who draws a window's frame on Wayland, settled before the toolkit starts.

#include <optional>
#include <string>

// Where the program is to run on Wayland and the compositor draws windows' frames itself, tells the
// toolkit to draw none, unless the user has said what the toolkit is to do. AskedPlatform is what the
// command line's -platform asks for.
void LeaveWindowFramesToTheCompositor(const std::optional<std::string>& AskedPlatform);
