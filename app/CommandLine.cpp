#include "app/CommandLine.h"

#include "platform/forms/ToolkitOptions.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string_view>

namespace {

constexpr std::string_view Usage = "Usage: closed-curve [OPTION]...\n";

constexpr std::string_view Help =
    "Show a closed cardinal spline through four points in a window, and let its shape be\n"
    "changed: drag a black handle with the left mouse button to move its point, and set\n"
    "the curve's tension in hundredths (0 to 250) in the spin box above it.\n"
    "\n"
    "Options:\n"
    "  -h, --help              display this help and exit\n"
    "      --version           output version information and exit\n"
    "\n"
    "The options of the Qt toolkit work as in every Qt program, among them:\n";

constexpr std::string_view HelpEnd =
    "\n"
    "Without options the window opens on the desktop the program was started from.\n";

constexpr std::string_view Version = "closed-curve " CLOSED_CURVE_VERSION "\n"
                                     "Copyright (C) 2026 closed-curve developers\n"
                                     "License MIT: <https://opensource.org/license/mit>.\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n";

int Refuse(std::ostream& Err, std::string_view Problem, std::string_view Argument)
{
    Err << "closed-curve: " << Problem << " '" << Argument << "'\n"
        << Usage << "Try 'closed-curve --help' for more information.\n";
    return 2;
}

// Help and the version have answered only once the answer is out: a full disk or an output closed early
// is told, as GNU programs tell it, instead of a status that says all went well. The stream has no error
// of its own to give, so the reason is the one the failed write left in errno.
int Answer(std::ostream& Out, std::ostream& Err, std::initializer_list<std::string_view> Parts)
{
    errno = 0;
    for (const std::string_view Part : Parts)
        Out << Part;
    Out.flush();
    if (Out)
        return 0;
    Err << "closed-curve: write error";
    if (errno != 0)
        Err << ": " << std::strerror(errno);
    Err << '\n';
    return 1;
}

} // namespace

std::optional<int> ReadCommandLine(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err)
{
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (Argument == "--help" || Argument == "-h")
            return Answer(Out, Err, {Usage, Help, ToolkitOptionsHelp, HelpEnd});
        if (Argument == "--version")
            return Answer(Out, Err, {Version});
        if (Argument == "--") {
            // The end of the options: what follows could only be arguments, and the program takes none.
            if (I + 1 < argc)
                return Refuse(Err, "unexpected argument", argv[I + 1]);
            break;
        }
        if (!Argument.starts_with('-') || Argument == "-")
            return Refuse(Err, "unexpected argument", Argument);
        const TToolkitOption Option = ToolkitOption(Argument);
        if (Option == TToolkitOption::None)
            return Refuse(Err, "unrecognized option", Argument);
        if (Option == TToolkitOption::Complete)
            continue;
        if (I + 1 == argc)
            return Refuse(Err, "missing value after option", Argument);
        ++I; // the value belongs to the toolkit, whatever it looks like
    }
    return std::nullopt;
}
