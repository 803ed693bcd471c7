#include "app/CommandLine.h"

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
    "The options of the Qt toolkit work as in every Qt program, among them:\n"
    "  -platform NAME          the windowing system to use: xcb, wayland or offscreen\n"
    "  -display DISPLAY        the X server to open the window on\n"
    "  -style STYLE            the style of the controls, such as Fusion\n"
    "\n"
    "Without options the window opens on the desktop the program was started from.\n";

constexpr std::string_view Version = "closed-curve " CLOSED_CURVE_VERSION "\n"
                                     "Copyright (C) 2026 closed-curve developers\n"
                                     "License MIT: <https://opensource.org/license/mit>.\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n";

enum class TValue
{
    None,
    Next,        // -style Fusion
    NextOrJoined // -style Fusion or -style=Fusion
};

struct TToolkitOption
{
    std::string_view Name;
    TValue Value;
};

// Those of Qt's application objects and of its X11 platform, as they read them: each also with two
// leading dashes, and joined to its value by '=' only where Qt takes it so.
constexpr TToolkitOption ToolkitOptions[] = {
    {"-platform", TValue::Next},
    {"-platformpluginpath", TValue::Next},
    {"-platformtheme", TValue::Next},
    {"-plugin", TValue::Next},
    {"-qwindowgeometry", TValue::Next},
    {"-qwindowicon", TValue::Next},
    {"-qwindowtitle", TValue::Next},
    {"-geometry", TValue::Next},
    {"-title", TValue::Next},
    {"-icon", TValue::Next},
    {"-session", TValue::Next},
    {"-reverse", TValue::None},
    {"-qmljsdebugger", TValue::NextOrJoined},
    {"-style", TValue::NextOrJoined},
    {"-stylesheet", TValue::NextOrJoined},
    {"-widgetcount", TValue::None},
    {"-display", TValue::Next},
    {"-name", TValue::Next},
    {"-visual", TValue::Next},
    {"-nograb", TValue::None},
    {"-dograb", TValue::None},
};

struct TToolkitMatch
{
    const TToolkitOption* Option = nullptr;
    bool Joined = false;
};

TToolkitMatch FindToolkitOption(std::string_view Argument)
{
    if (Argument.starts_with("--"))
        Argument.remove_prefix(1);
    for (const TToolkitOption& Option : ToolkitOptions) {
        if (Argument == Option.Name)
            return {&Option, false};
        if (Option.Value == TValue::NextOrJoined && Argument.starts_with(Option.Name) &&
            Argument.substr(Option.Name.size()).starts_with('='))
            return {&Option, true};
    }
    return {};
}

int Refuse(std::ostream& Err, std::string_view Problem, std::string_view Argument)
{
    Err << "closed-curve: " << Problem << " '" << Argument << "'\n"
        << Usage << "Try 'closed-curve --help' for more information.\n";
    return 2;
}

} // namespace

std::optional<int> ReadCommandLine(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err)
{
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (Argument == "--help" || Argument == "-h") {
            Out << Usage << Help;
            return 0;
        }
        if (Argument == "--version") {
            Out << Version;
            return 0;
        }
        if (!Argument.starts_with('-') || Argument == "-")
            return Refuse(Err, "unexpected argument", Argument);
        const TToolkitMatch Match = FindToolkitOption(Argument);
        if (!Match.Option)
            return Refuse(Err, "unrecognized option", Argument);
        if (Match.Option->Value == TValue::None || Match.Joined)
            continue;
        if (I + 1 == argc)
            return Refuse(Err, "missing value after option", Argument);
        ++I; // the value belongs to the toolkit, whatever it looks like
    }
    return std::nullopt;
}
