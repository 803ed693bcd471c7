#pragma once
// Inside the layer only: what starting and ending the toolkit needs on one windowing system and not on
// another. Each system has its file of these.

#include <optional>
#include <string>

// Called before the toolkit starts, with the platform the command line asks for, if any: what the
// windowing system has to settle before the toolkit meets it.
void PrepareTheWindowingSystem(const std::optional<std::string>& AskedPlatform);

// Called once the toolkit is up: the characters the program hands the windowing system arrive as written.
void KeepCharactersUtf8();

// Called once the forms are gone: where closing the toolkit's connection to the windowing system can hang,
// the program ends here, with the toolkit up; elsewhere it returns, and the toolkit closes as usual.
void EndNowWhereClosingTheToolkitCanHang();

// Called once the main window's first frame is out: what starting up allocated and let go of (the
// toolkit's settings, the icon theme's index, decoded pictures) goes back to the system instead of
// staying with the program for as long as it runs.
void ReturnFreedMemory();
