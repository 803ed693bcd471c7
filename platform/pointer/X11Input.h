#pragma once
// Inside the layer only: the X Input 2 requests that the pointer's confinement makes.

#include <xcb/xinput.h>

// libxcb-xinput's calls, looked up the first time a drag asks for them, so that the program does not
// load the library as it starts, nor on Wayland at all; the drag is the first to need it. Null where the
// library cannot be loaded: then the client pointer is the only one the program knows of.
struct TX11Input
{
    decltype(&xcb_input_xi_get_client_pointer) GetClientPointer;
    decltype(&xcb_input_xi_get_client_pointer_reply) GetClientPointerReply;
    decltype(&xcb_input_xi_set_client_pointer) SetClientPointer;
    decltype(&xcb_input_xi_query_device) QueryDevice;
    decltype(&xcb_input_xi_query_device_reply) QueryDeviceReply;
    decltype(&xcb_input_xi_query_device_infos_iterator) DeviceInfos;
    decltype(&xcb_input_xi_device_info_next) NextDeviceInfo;
    decltype(&xcb_input_xi_query_pointer) QueryPointer;
    decltype(&xcb_input_xi_query_pointer_reply) QueryPointerReply;
    decltype(&xcb_input_xi_query_pointer_buttons) PointerButtons;
    decltype(&xcb_input_xi_query_pointer_buttons_length) PointerButtonsLength;
    decltype(&xcb_input_xi_ungrab_device) UngrabDevice;
};

const TX11Input* X11Input();
