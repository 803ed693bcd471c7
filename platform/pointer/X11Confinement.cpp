#include "platform/forms/X11Connection.h"
#include "platform/pointer/Confinement.h"
#include "platform/pointer/X11Input.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <xcb/xcb.h>

// The pointer is held by a pointer grab confined to an input-only child of the program's own window,
// lying over the rectangle. Being the window's child it goes wherever the window goes (into a window
// manager's frame that comes later, onto whichever screen the window is on), it never lies above
// anything but the window itself, and the server keeps the pointer inside the part of it that is on
// the screen as the screen is now. It selects no events, so the pointer's events go on to the window.
// The pointer held is the one that pressed: where there are several, the others stay free.

namespace {

struct THold
{
    QPointer<QWindow> Window;
    xcb_window_t Parent = XCB_NONE;
    xcb_window_t ConfineWindow = XCB_NONE;
    // Our client pointer before the press's pointer took its place, to be put back after.
    std::optional<xcb_input_device_id_t> FormerClientPointer;
    // False while no part of the rectangle is on the screen: there is nothing to hold the pointer to.
    bool Grabbed = false;
};

THold Hold;

struct TWindowBox
{
    int16_t X, Y;
    uint16_t Width, Height;
};

template <typename T> T Fitted(int64_t Value)
{
    return T(std::clamp<int64_t>(Value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Where Rect lies in the window, in what an X window's geometry can hold; none for an empty Rect.
std::optional<TWindowBox> InWindow(const QWindow& Window, const TRect& Rect)
{
    const int64_t Width = int64_t{Rect.Right} - Rect.Left, Height = int64_t{Rect.Bottom} - Rect.Top;
    if (Width <= 0 || Height <= 0)
        return std::nullopt;
    const QPoint At = Window.mapFromGlobal(QPoint(Rect.Left, Rect.Top));
    return TWindowBox{Fitted<int16_t>(At.x()), Fitted<int16_t>(At.y()), Fitted<uint16_t>(Width),
                      Fitted<uint16_t>(Height)};
}

std::optional<xcb_input_device_id_t> ClientPointer(xcb_connection_t* C)
{
    const TX11Input* XI = X11Input();
    if (!XI)
        return std::nullopt;
    auto* Reply = XI->GetClientPointerReply(C, XI->GetClientPointer(C, XCB_NONE), nullptr);
    std::optional<xcb_input_device_id_t> Device;
    if (Reply && Reply->set)
        Device = Reply->deviceid;
    std::free(Reply);
    return Device;
}

bool FirstButtonDown(const TX11Input& XI, const xcb_input_xi_query_pointer_reply_t& Pointer)
{
    const uint32_t* Mask = XI.PointerButtons(&Pointer);
    return XI.PointerButtonsLength(&Pointer) > 0 && (Mask[0] & (1u << 1));
}

// The master pointer whose first button is down over Rect: the one whose press began the drag. The
// client pointer where it is one of those, or where none is.
std::optional<xcb_input_device_id_t> PressingPointer(xcb_connection_t* C, xcb_window_t Window,
                                                     const TRect& Rect)
{
    const std::optional<xcb_input_device_id_t> Client = ClientPointer(C);
    const TX11Input* XI = X11Input();
    auto* Devices =
        XI ? XI->QueryDeviceReply(C, XI->QueryDevice(C, XCB_INPUT_DEVICE_ALL_MASTER), nullptr) : nullptr;
    if (!Devices)
        return Client;
    std::optional<xcb_input_device_id_t> Found;
    for (auto It = XI->DeviceInfos(Devices); It.rem; XI->NextDeviceInfo(&It)) {
        if (It.data->type != XCB_INPUT_DEVICE_TYPE_MASTER_POINTER)
            continue;
        auto* Pointer = XI->QueryPointerReply(C, XI->QueryPointer(C, Window, It.data->deviceid), nullptr);
        if (!Pointer)
            continue;
        const int64_t X = Pointer->root_x >> 16, Y = Pointer->root_y >> 16;
        const bool Pressing = Pointer->same_screen && FirstButtonDown(*XI, *Pointer) && Rect.Left <= X &&
                              X < Rect.Right && Rect.Top <= Y && Y < Rect.Bottom;
        std::free(Pointer);
        if (Pressing && (!Found || It.data->deviceid == Client))
            Found = It.data->deviceid;
    }
    std::free(Devices);
    return Found ? Found : Client;
}

// Qt holds an implicit XInput 2 grab of the pressing pointer from the press on, under which no core grab
// succeeds.
void ReleaseQtPressGrab(xcb_connection_t* C)
{
    if (const std::optional<xcb_input_device_id_t> Device = ClientPointer(C))
        X11Input()->UngrabDevice(C, XCB_CURRENT_TIME, *Device);
}

// A core grab by the client that holds it already changes the grab: the confinement holds anew and the
// server moves the pointer back inside.
bool GrabPointer(xcb_connection_t* C)
{
    // The pointer rests in the program's window over the rectangle while it is confined, so events
    // keep going there; the grab window only matters for events elsewhere.
    const uint16_t Events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW;
    auto Cookie = xcb_grab_pointer(C, 1, Hold.Parent, Events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                   Hold.ConfineWindow, XCB_NONE, XCB_CURRENT_TIME);
    auto* Reply = xcb_grab_pointer_reply(C, Cookie, nullptr);
    Hold.Grabbed = Reply && Reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(Reply);
    return Hold.Grabbed;
}

// Whether any of the confine window lies on its screen, as large as the screen is now.
bool OnScreen(xcb_connection_t* C)
{
    auto* Box = xcb_get_geometry_reply(C, xcb_get_geometry(C, Hold.ConfineWindow), nullptr);
    if (!Box)
        return false;
    const xcb_window_t Root = Box->root;
    auto* Screen = xcb_get_geometry_reply(C, xcb_get_geometry(C, Root), nullptr);
    auto* At = xcb_translate_coordinates_reply(
        C, xcb_translate_coordinates(C, Hold.ConfineWindow, Root, 0, 0), nullptr);
    const bool Visible = Screen && At && At->dst_x < Screen->width && At->dst_y < Screen->height &&
                         At->dst_x + Box->width > 0 && At->dst_y + Box->height > 0;
    std::free(Box);
    std::free(Screen);
    std::free(At);
    return Visible;
}

} // namespace

bool X11Confinement::Confine(QWindow* Window, const TRect& Rect)
{
    xcb_connection_t* C = QtX11Connection();
    const std::optional<TWindowBox> Box = C && Window ? InWindow(*Window, Rect) : std::nullopt;
    if (!Box)
        return false;
    // One hold at a time: ClipCursor lifts the last before it asks for the next.
    VERIFY(Hold.ConfineWindow == XCB_NONE);

    Hold.Window = Window;
    Hold.Parent = xcb_window_t(Window->winId());
    Hold.ConfineWindow = xcb_generate_id(C);
    xcb_create_window(C, 0, Hold.ConfineWindow, Hold.Parent, Box->X, Box->Y, Box->Width, Box->Height, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const uint32_t Below[] = {XCB_STACK_MODE_BELOW};
    xcb_configure_window(C, Hold.ConfineWindow, XCB_CONFIG_WINDOW_STACK_MODE, Below);
    xcb_map_window(C, Hold.ConfineWindow);

    // Core requests of this client act on its client pointer: for the drag, the pointer that pressed.
    const std::optional<xcb_input_device_id_t> Client = ClientPointer(C);
    const std::optional<xcb_input_device_id_t> Pressing = PressingPointer(C, Hold.Parent, Rect);
    if (Pressing && Pressing != Client) {
        Hold.FormerClientPointer = Client;
        X11Input()->SetClientPointer(C, XCB_NONE, *Pressing);
    }
    ReleaseQtPressGrab(C);
    if (!GrabPointer(C)) {
        Release();
        return false;
    }
    xcb_flush(C);
    return true;
}

// A rectangle that no longer lies on the screen at all holds the pointer nowhere, until it is back.
void X11Confinement::Follow(const TRect& Rect)
{
    xcb_connection_t* C = QtX11Connection();
    if (!C || Hold.ConfineWindow == XCB_NONE || !Hold.Window)
        return;
    const std::optional<TWindowBox> Box = InWindow(*Hold.Window, Rect);
    if (!Box)
        return;
    const uint32_t Geometry[] = {uint32_t(int32_t(Box->X)), uint32_t(int32_t(Box->Y)), Box->Width,
                                 Box->Height};
    xcb_configure_window(C, Hold.ConfineWindow,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         Geometry);
    const bool Visible = OnScreen(C);
    if (Visible && !Hold.Grabbed)
        GrabPointer(C);
    else if (!Visible && Hold.Grabbed) {
        xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
        Hold.Grabbed = false;
    }
    xcb_flush(C);
}

void X11Confinement::Reassert()
{
    xcb_connection_t* C = QtX11Connection();
    if (!C || Hold.ConfineWindow == XCB_NONE || !Hold.Grabbed)
        return;
    GrabPointer(C);
    xcb_flush(C);
}

void X11Confinement::Release()
{
    xcb_connection_t* C = QtX11Connection();
    if (!C || Hold.ConfineWindow == XCB_NONE)
        return;
    if (Hold.Grabbed)
        xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
    xcb_destroy_window(C, Hold.ConfineWindow);
    if (Hold.FormerClientPointer)
        X11Input()->SetClientPointer(C, XCB_NONE, *Hold.FormerClientPointer);
    Hold = THold();
    xcb_flush(C);
}
