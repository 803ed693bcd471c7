#include "platform/pointer/Confinement.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

// The confine window is input-only and sits at the bottom of the stack, so it never takes an event
// itself. Moving it moves the confinement with it: the server keeps the pointer inside.

namespace {

xcb_window_t ConfineWindow = XCB_NONE;

xcb_connection_t* Connection()
{
    auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return X11 ? X11->connection() : nullptr;
}

const xcb_screen_t* RootScreen(xcb_connection_t* C)
{
    return xcb_setup_roots_iterator(xcb_get_setup(C)).data;
}

struct TWindowBox
{
    int16_t X, Y;
    uint16_t Width, Height;
};

// The part of Rect on the root window, which is what the pointer can reach; empty when none is.
std::optional<TWindowBox> OnRoot(const xcb_screen_t& Root, const TRect& Rect)
{
    const int64_t Left = std::max<int64_t>(Rect.Left, 0), Top = std::max<int64_t>(Rect.Top, 0);
    const int64_t Right = std::min<int64_t>(Rect.Right, Root.width_in_pixels);
    const int64_t Bottom = std::min<int64_t>(Rect.Bottom, Root.height_in_pixels);
    if (Left >= Right || Top >= Bottom)
        return std::nullopt;
    // The root window's size is 16-bit, so every edge of the part on it is too.
    return TWindowBox{int16_t(Left), int16_t(Top), uint16_t(Right - Left), uint16_t(Bottom - Top)};
}

// Qt holds an implicit XInput 2 grab from the press on, under which no core grab succeeds.
void ReleaseQtPressGrab(xcb_connection_t* C)
{
    auto* Reply =
        xcb_input_xi_get_client_pointer_reply(C, xcb_input_xi_get_client_pointer(C, XCB_NONE), nullptr);
    if (!Reply)
        return;
    if (Reply->set)
        xcb_input_xi_ungrab_device(C, XCB_CURRENT_TIME, Reply->deviceid);
    std::free(Reply);
}

} // namespace

bool X11Confinement::Confine(QWindow* Window, const TRect& Rect)
{
    xcb_connection_t* C = Connection();
    const xcb_screen_t* Root = C ? RootScreen(C) : nullptr;
    const std::optional<TWindowBox> Box = Root ? OnRoot(*Root, Rect) : std::nullopt;
    if (!Window || !Box)
        return false;

    ConfineWindow = xcb_generate_id(C);
    const uint32_t Values[] = {1};
    xcb_create_window(C, 0, ConfineWindow, Root->root, Box->X, Box->Y, Box->Width, Box->Height, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, Values);
    const uint32_t Below[] = {XCB_STACK_MODE_BELOW};
    xcb_configure_window(C, ConfineWindow, XCB_CONFIG_WINDOW_STACK_MODE, Below);
    xcb_map_window(C, ConfineWindow);

    ReleaseQtPressGrab(C);
    // The pointer rests in the program's window over the rectangle while it is confined, so events
    // keep going there; the grab window only matters for events elsewhere.
    const uint16_t Events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW;
    auto Cookie = xcb_grab_pointer(C, 1, xcb_window_t(Window->winId()), Events, XCB_GRAB_MODE_ASYNC,
                                   XCB_GRAB_MODE_ASYNC, ConfineWindow, XCB_NONE, XCB_CURRENT_TIME);
    auto* Reply = xcb_grab_pointer_reply(C, Cookie, nullptr);
    const bool Grabbed = Reply && Reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(Reply);
    if (!Grabbed) {
        xcb_destroy_window(C, ConfineWindow);
        ConfineWindow = XCB_NONE;
    }
    xcb_flush(C);
    return Grabbed;
}

void X11Confinement::Follow(const TRect& Rect)
{
    xcb_connection_t* C = Connection();
    if (!C || ConfineWindow == XCB_NONE)
        return;
    const std::optional<TWindowBox> Box = OnRoot(*RootScreen(C), Rect);
    if (!Box)
        return;
    const uint32_t Geometry[] = {uint32_t(int32_t(Box->X)), uint32_t(int32_t(Box->Y)), Box->Width,
                                 Box->Height};
    xcb_configure_window(C, ConfineWindow,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         Geometry);
    xcb_flush(C);
}

void X11Confinement::Release()
{
    xcb_connection_t* C = Connection();
    if (!C || ConfineWindow == XCB_NONE)
        return;
    xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
    xcb_destroy_window(C, ConfineWindow);
    ConfineWindow = XCB_NONE;
    xcb_flush(C);
}
