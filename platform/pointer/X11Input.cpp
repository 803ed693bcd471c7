/*
 * Builds a table of XInput calls at run time and hands out one shared pointer to it. The first
 * X11Input call runs Load, which opens the library and has Find fill the table name by name.
 */
#include "platform/pointer/X11Input.h"

#include <dlfcn.h>

namespace {

template <typename T> bool Find(void* Library, const char* Name, T& Call)
{
    // The cast takes its type from the field passed in, so nothing but the caller's pairing ties
    // Name to the right signature.
    Call = reinterpret_cast<T>(dlsym(Library, Name));
    return Call != nullptr;
}

// The library stays loaded for as long as the program runs: the calls found in it are kept.
const TX11Input* Load()
{
    void* Library = dlopen("libxcb-xinput.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!Library)
        return nullptr;
    static TX11Input Calls;
    // The chain stops at the first missing name, leaving later fields null; hence a partial table
    // is never returned.
    const bool Found =
        Find(Library, "xcb_input_xi_get_client_pointer", Calls.GetClientPointer) &&
        Find(Library, "xcb_input_xi_get_client_pointer_reply", Calls.GetClientPointerReply) &&
        Find(Library, "xcb_input_xi_set_client_pointer", Calls.SetClientPointer) &&
        Find(Library, "xcb_input_xi_query_device", Calls.QueryDevice) &&
        Find(Library, "xcb_input_xi_query_device_reply", Calls.QueryDeviceReply) &&
        Find(Library, "xcb_input_xi_query_device_infos_iterator", Calls.DeviceInfos) &&
        Find(Library, "xcb_input_xi_device_info_next", Calls.NextDeviceInfo) &&
        Find(Library, "xcb_input_xi_query_pointer", Calls.QueryPointer) &&
        Find(Library, "xcb_input_xi_query_pointer_reply", Calls.QueryPointerReply) &&
        Find(Library, "xcb_input_xi_query_pointer_buttons", Calls.PointerButtons) &&
        Find(Library, "xcb_input_xi_query_pointer_buttons_length", Calls.PointerButtonsLength) &&
        Find(Library, "xcb_input_xi_ungrab_device", Calls.UngrabDevice);
    return Found ? &Calls : nullptr;
}

} // namespace

const TX11Input* X11Input()
{
    // Load runs once, and a null result is kept too: a failed load is not tried again.
    static const TX11Input* const Calls = Load();
    return Calls;
}
