#pragma once
// The one line the program leaves when no display can be opened: which windowing systems were tried,
// what each was to open, and who asked for it, the command line or the environment.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

// What the command line asks of the toolkit, read before the toolkit takes its options away.
struct TAskedDisplay
{
    std::optional<std::string> Platform; // -platform
    std::optional<std::string> XDisplay; // -display
};

TAskedDisplay AskedDisplay(int argc, const char* const* argv);

// Said is what the toolkit said while it looked for a display, the fatal message last.
QString NoDisplayLine(const TAskedDisplay& Asked, const QStringList& Said);
