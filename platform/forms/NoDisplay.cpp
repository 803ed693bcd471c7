/*
 * Builds the one-line account of a failed start from two sources: the options copied out of argv
 * by AskedDisplay, and the toolkit's own messages, which NoDisplayLine matches against fixed
 * English phrases. For each platform named there, small helpers find what it was to open and where
 * that setting came from, looking at the command line before the environment.
 */
#include "platform/forms/NoDisplay.h"

#include "platform/forms/ToolkitOptions.h"

#include <QRegularExpression>

namespace {

// Copies the text, so the result no longer depends on argv; an option given with an empty value
// stays present.
std::optional<std::string> Owned(std::optional<std::string_view> Value)
{
    return Value ? std::optional<std::string>(*Value) : std::nullopt;
}

QString Quoted(const QString& Text)
{
    return QStringLiteral("\"%1\"").arg(Text);
}

QString Environment(const char* Name)
{
    return qEnvironmentVariable(Name);
}

// A variable set to empty text counts as unset. DISPLAY=:0 gives: X display ":0" from DISPLAY.
QString FromEnvironment(const QString& What, const char* Name)
{
    const QString Value = Environment(Name);
    if (Value.isEmpty())
        return QStringLiteral("%1 not set").arg(QLatin1String(Name));
    return QStringLiteral("%1 %2 from %3").arg(What, Quoted(Value), QLatin1String(Name));
}

QString XDisplay(const TAskedDisplay& Asked)
{
    if (Asked.XDisplay)
        return QStringLiteral("X display %1 from -display")
            .arg(Quoted(QString::fromStdString(*Asked.XDisplay)));
    return FromEnvironment(QStringLiteral("X display"), "DISPLAY");
}

QString WaylandDisplay()
{
    // Wayland clients take an inherited connection in WAYLAND_SOCKET ahead of the name in
    // WAYLAND_DISPLAY, so it is looked at first.
    if (!Environment("WAYLAND_SOCKET").isEmpty())
        return FromEnvironment(QStringLiteral("Wayland socket"), "WAYLAND_SOCKET");
    return FromEnvironment(QStringLiteral("Wayland display"), "WAYLAND_DISPLAY");
}

// Starts with a space because it is joined straight after the quoted name; empty when neither
// source named a platform.
QString PlatformOrigin(const TAskedDisplay& Asked)
{
    if (Asked.Platform)
        return QStringLiteral(" from -platform");
    if (!Environment("QT_QPA_PLATFORM").isEmpty())
        return QStringLiteral(" from QT_QPA_PLATFORM");
    return {};
}

// What one windowing system was to open, in the toolkit's own names for them.
QString DisplayOf(const QString& Platform, const TAskedDisplay& Asked)
{
    if (Platform == QLatin1String("xcb"))
        return XDisplay(Asked);
    if (Platform.startsWith(QLatin1String("wayland")))
        return WaylandDisplay();
    return QStringLiteral("it did not start");
}

QString AvailablePlatforms(const QStringList& Said)
{
    // The match runs to the last full stop on the line, so "xcb, offscreen." yields "; there are
    // offscreen, xcb".
    static const QRegularExpression Available(QStringLiteral("Available platform plugins are: ([^\n]*)\\."));
    for (const QString& Text : Said)
        if (const QRegularExpressionMatch Match = Available.match(Text); Match.hasMatch()) {
            QStringList Names = Match.captured(1).split(QStringLiteral(", "));
            Names.sort();
            return QStringLiteral("; there are ") + Names.join(QStringLiteral(", "));
        }
    return {};
}

} // namespace

TAskedDisplay AskedDisplay(int argc, const char* const* argv)
{
    return {Owned(ToolkitOptionValue(argc, argv, "-platform")),
            Owned(ToolkitOptionValue(argc, argv, "-display"))};
}

QString NoDisplayLine(const TAskedDisplay& Asked, const QStringList& Said)
{
    // The toolkit says of each windowing system it tried that it could not load it, or not find it.
    static const QRegularExpression Tried(
        QStringLiteral("Could not (load|find) the Qt platform plugin \"([^\"]*)\""));
    QStringList Parts;
    for (const QString& Text : Said) {
        const QRegularExpressionMatch Match = Tried.match(Text);
        if (!Match.hasMatch())
            continue;
        const QString Platform = Match.captured(2);
        // "find" means there is no plugin of that name, so the list of those there are helps;
        // "load" means it failed to start, so its display matters.
        const QString What = Match.captured(1) == QLatin1String("find")
                                 ? QStringLiteral("no such platform") + AvailablePlatforms(Said)
                                 : DisplayOf(Platform, Asked);
        // One call fills all three places, so a percent sign inside a name or value is not taken
        // for a placeholder.
        Parts << QStringLiteral("platform %1%2: %3").arg(Quoted(Platform), PlatformOrigin(Asked), What);
    }
    // With no message recognised, both displays are reported, since either may have been meant.
    if (Parts.isEmpty())
        Parts << XDisplay(Asked) << WaylandDisplay();
    return QStringLiteral("closed-curve: no display could be opened (%1)\n")
        .arg(Parts.join(QStringLiteral("; ")));
}
