#include "platform/forms/StartAndEnd.h"

// Nothing on Windows has to be settled before Qt starts.
void PrepareTheWindowingSystem(const std::optional<std::string>&) {}

// Qt gives Windows its texts as UTF-16, whatever the ANSI code page is.
void KeepCharactersUtf8() {}

// Qt's Windows platform closes without waiting on anything.
void EndNowWhereClosingTheToolkitCanHang() {}

// Windows' heap gives back what is freed as it sees fit.
void ReturnFreedMemory() {}
