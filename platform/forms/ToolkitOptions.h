#pragma once
// The toolkit's own command-line options, free of any window: which arguments the toolkit takes for
// itself when it starts, so that the program's command line can let them through and tell what was asked.

#include <optional>
#include <string_view>

enum class TToolkitOption
{
    None,      // not one of the toolkit's
    Complete,  // a flag, or an option with its value joined by '='
    NeedsValue // an option whose value is the next argument, whatever it looks like
};

// What the toolkit makes of Argument; each option is taken with one leading dash or two.
TToolkitOption ToolkitOption(std::string_view Argument);

// The value the toolkit reads for the option Name ("-platform", "-display") from the command line, the
// last given as the toolkit takes it; nothing when it is not given. The scan ends at "--".
std::optional<std::string_view> ToolkitOptionValue(int argc, const char* const* argv, std::string_view Name);

// The toolkit's options a user is most likely to want, as lines of the program's help.
extern const std::string_view ToolkitOptionsHelp;
