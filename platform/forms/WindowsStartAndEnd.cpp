#include "platform/forms/StartAndEnd.h"

// Qt gives Windows its texts as UTF-16, whatever the ANSI code page is.
void KeepCharactersUtf8() {}

// Qt's Windows platform closes without waiting on anything.
void EndNowWhereClosingTheToolkitCanHang() {}
