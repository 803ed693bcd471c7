/*
 * Recognises the toolkit's command line options from a table that also says where each one's value
 * stands. ToolkitOptionValue walks argv with the same table, so that it steps over values and does
 * not read them as options.
 */
#include "platform/forms/ToolkitOptions.h"

namespace {

enum class TValue
{
    None,
    Next,        // -style Fusion
    NextOrJoined // -style Fusion or -style=Fusion
};

struct TOption
{
    // Written with one dash, the form OneDash gives an argument before it is compared.
    std::string_view Name;
    TValue Value;
};

// Those of Qt's application objects and of its X11 platform, as they read them.
constexpr TOption Options[] = {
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

std::string_view OneDash(std::string_view Argument)
{
    // Takes off one dash at most: "--style" becomes "-style", while "---style" becomes "--style"
    // and matches nothing.
    if (Argument.starts_with("--"))
        Argument.remove_prefix(1);
    return Argument;
}

} // namespace

const std::string_view ToolkitOptionsHelp =
    "  -platform NAME          the windowing system to use: xcb, wayland or offscreen\n"
    "  -display DISPLAY        the X server to open the window on\n"
    "  -style STYLE            the style of the controls, such as Fusion\n";

TToolkitOption ToolkitOption(std::string_view Argument)
{
    Argument = OneDash(Argument);
    for (const TOption& Option : Options) {
        if (Argument == Option.Name)
            return Option.Value == TValue::None ? TToolkitOption::Complete : TToolkitOption::NeedsValue;
        // The equals sign must follow the name directly, so "-stylesheet=a" passes over "-style"
        // and matches its own entry.
        if (Option.Value == TValue::NextOrJoined && Argument.starts_with(Option.Name) &&
            Argument.substr(Option.Name.size()).starts_with('='))
            return TToolkitOption::Complete;
    }
    return TToolkitOption::None;
}

std::optional<std::string_view> ToolkitOptionValue(int argc, const char* const* argv, std::string_view Name)
{
    std::optional<std::string_view> Value;
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (Argument == "--")
            break;
        // An option that needs a value but stands last has none, so it is passed over.
        if (ToolkitOption(Argument) != TToolkitOption::NeedsValue || I + 1 == argc)
            continue;
        // A later use replaces an earlier one: "-platform xcb -platform offscreen" gives
        // offscreen. The view points into argv.
        if (OneDash(Argument) == Name)
            Value = argv[I + 1];
        // Skips the value, so in "-title -display" the second word is a title and not an option.
        ++I;
    }
    return Value;
}
