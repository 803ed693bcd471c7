#include "platform/pointer/Confinement.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <xcb/xinput.h>

// On X11 the confinement is a pointer grab whose confine window covers the rectangle. The confine
// window is input-only and sits at the bottom of the stack, so it never takes an event itself.

namespace {

xcb_window_t ConfineWindow = XCB_NONE;

xcb_window_t RootWindow(xcb_connection_t* C)
{
    const xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
    return Screen ? Screen->root : XCB_NONE;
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

void X11Confinement::Release(xcb_connection_t* C)
{
    if (ConfineWindow == XCB_NONE)
        return;
    xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
    xcb_destroy_window(C, ConfineWindow);
    ConfineWindow = XCB_NONE;
    xcb_flush(C);
}

bool X11Confinement::Confine(xcb_connection_t* C, const TRect& Rect)
{
    const xcb_window_t Root = RootWindow(C);
    // The pointer rests in the program's window over the rectangle while it is confined, so events
    // keep going there; the grab window only matters for events elsewhere.
    QWindow* Active =
        QGuiApplication::topLevelAt(QPoint(Rect.Left + Rect.Width() / 2, Rect.Top + Rect.Height() / 2));
    if (!Active)
        Active = QGuiApplication::focusWindow();
    if (Root == XCB_NONE || !Active || Rect.Width() <= 0 || Rect.Height() <= 0)
        return false;

    ConfineWindow = xcb_generate_id(C);
    const uint32_t Values[] = {1};
    xcb_create_window(C, 0, ConfineWindow, Root, int16_t(Rect.Left), int16_t(Rect.Top),
                      uint16_t(Rect.Width()), uint16_t(Rect.Height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, Values);
    const uint32_t Below[] = {XCB_STACK_MODE_BELOW};
    xcb_configure_window(C, ConfineWindow, XCB_CONFIG_WINDOW_STACK_MODE, Below);
    xcb_map_window(C, ConfineWindow);

    ReleaseQtPressGrab(C);
    const uint16_t Events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW;
    auto Cookie = xcb_grab_pointer(C, 1, xcb_window_t(Active->winId()), Events, XCB_GRAB_MODE_ASYNC,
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

