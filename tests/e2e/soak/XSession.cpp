#include "XSession.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <xcb/xtest.h>

namespace {

using TClock = std::chrono::steady_clock;
using XClient::TReply;

// The keysym each key types, unshifted, on the server's map.
constexpr uint32_t Keysyms[int(TKey::Count)] = {
    '0',
    '1',
    '2',
    '3',
    '4',
    '5',
    '6',
    '7',
    '8',
    '9',
    'a',
    'v',
    'x',
    'z',
    '-',
    '.',
    ' ',
    '=',
    0xff08 /* BackSpace */,
    0xffff /* Delete */,
    0xff0d /* Return */,
    0xff09 /* Tab */,
    0xff1b /* Escape */,
    0xff50 /* Home */,
    0xff57 /* End */,
    0xff51 /* Left */,
    0xff53 /* Right */,
    0xff52 /* Up */,
    0xff54 /* Down */,
    0xffe3 /* Control_L */,
    0xffe1 /* Shift_L */,
};

int ElapsedMs(TClock::time_point Since)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Since).count());
}

} // namespace

TXSession::TXSession()
{
    if (!Ok())
        throw std::runtime_error("cannot connect to the X server named by DISPLAY");
    xcb_connection_t* C = Connection();
    const xcb_setup_t* Setup = xcb_get_setup(C);
    bool Thirty2 = false;
    for (auto F = xcb_setup_pixmap_formats_iterator(Setup); F.rem; xcb_format_next(&F))
        Thirty2 |= F.data->depth == 24 && F.data->bits_per_pixel == 32;
    if (Screen()->root_depth != 24 || !Thirty2 || Setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        throw std::runtime_error(
            "the soak reads the screen of a 24-bit server with 32-bit pixels, LSB first");

    const xcb_query_extension_reply_t* XTest = xcb_get_extension_data(C, &xcb_test_id);
    if (!XTest || !XTest->present)
        throw std::runtime_error("the X server has no XTest extension");

    FClipboard = Atom("CLIPBOARD");
    FPrimary = XCB_ATOM_PRIMARY;
    FTargets = Atom("TARGETS");
    FUtf8 = Atom("UTF8_STRING");
    FText = Atom("TEXT");
    FPlainUtf8 = Atom("text/plain;charset=utf-8");
    FPlain = Atom("text/plain");
    FProtocols = Atom("WM_PROTOCOLS");
    FPing = Atom("_NET_WM_PING");

    // A window manager's ping answer comes back to the root window.
    const uint32_t RootEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(C, Root(), XCB_CW_EVENT_MASK, RootEvents);

    FOwner = xcb_generate_id(C);
    xcb_create_window(C, XCB_COPY_FROM_PARENT, FOwner, Root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);

    const uint8_t First = Setup->min_keycode, Count = uint8_t(Setup->max_keycode - Setup->min_keycode + 1);
    TReply Map(xcb_get_keyboard_mapping_reply(C, xcb_get_keyboard_mapping(C, First, Count), nullptr));
    if (!Map)
        throw std::runtime_error("cannot read the keyboard map");
    const xcb_keysym_t* Syms = xcb_get_keyboard_mapping_keysyms(Map.Value);
    const int PerCode = Map->keysyms_per_keycode;
    for (int Key = 0; Key < int(TKey::Count); ++Key) {
        for (int Code = 0; Code < Count && !FKeycodes[Key]; ++Code)
            if (Syms[Code * PerCode] == Keysyms[Key])
                FKeycodes[Key] = xcb_keycode_t(First + Code);
        if (!FKeycodes[Key])
            throw std::runtime_error("the keyboard map lacks keysym " + std::to_string(Keysyms[Key]));
    }
    Flush();
}

std::string TXSession::DescribeWindows()
{
    std::string Lines;
    for (const XClient::TTopLevel& TopLevel : ViewableTopLevels()) {
        const std::optional<XClient::TProperty> ClassProperty =
            Property(TopLevel.Window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        std::string Class = ClassProperty ? ClassProperty->Value : "";
        for (char& C : Class)
            if (C == '\0')
                C = ' ';
        const TRectangle G = Geometry(TopLevel.Window);
        Lines += "  window " + std::to_string(TopLevel.Window) + " \"" + Class + "\" at (" +
                 std::to_string(G.X) + ", " + std::to_string(G.Y) + ") " + std::to_string(G.Width) + "x" +
                 std::to_string(G.Height) + (TopLevel.OverrideRedirect ? ", override-redirect" : "") + "\n";
    }
    return Lines;
}

// As large as the screen was at the start when the server does not answer.
XClient::TSize TXSession::SizeNow()
{
    return ScreenSize().value_or(XClient::TSize{Screen()->width_in_pixels, Screen()->height_in_pixels});
}

void TXSession::PressKey(TKey Key)
{
    FakeInput(XCB_KEY_PRESS, FKeycodes[int(Key)]);
}

void TXSession::ReleaseKey(TKey Key)
{
    FakeInput(XCB_KEY_RELEASE, FKeycodes[int(Key)]);
}

void TXSession::MoveWindow(xcb_window_t Window, int X, int Y)
{
    const uint32_t Values[] = {uint32_t(X), uint32_t(Y)};
    xcb_configure_window(Connection(), Window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, Values);
}

void TXSession::ResizeWindow(xcb_window_t Window, int Width, int Height)
{
    const uint32_t Values[] = {uint32_t(Width), uint32_t(Height)};
    xcb_configure_window(Connection(), Window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, Values);
}

void TXSession::Map(xcb_window_t Window)
{
    xcb_map_window(Connection(), Window);
}

void TXSession::Unmap(xcb_window_t Window)
{
    xcb_unmap_window(Connection(), Window);
}

void TXSession::Focus(xcb_window_t Window)
{
    xcb_set_input_focus(Connection(), XCB_INPUT_FOCUS_POINTER_ROOT, Window, XCB_CURRENT_TIME);
}

void TXSession::OwnSelection(const char* Selection, const std::string& Text)
{
    const bool Clipboard = std::strcmp(Selection, "CLIPBOARD") == 0;
    (Clipboard ? FClipboardText : FPrimaryText) = Text;
    xcb_set_selection_owner(Connection(), FOwner, Clipboard ? FClipboard : FPrimary, XCB_CURRENT_TIME);
    Flush();
}

void TXSession::AnswerSelectionRequest(const xcb_selection_request_event_t& Request)
{
    const std::string& Text = Request.selection == FClipboard ? FClipboardText : FPrimaryText;
    const xcb_atom_t Property = Request.property == XCB_NONE ? Request.target : Request.property;
    xcb_selection_notify_event_t Notify{};
    Notify.response_type = XCB_SELECTION_NOTIFY;
    Notify.time = Request.time;
    Notify.requestor = Request.requestor;
    Notify.selection = Request.selection;
    Notify.target = Request.target;
    Notify.property = Property;
    if (Request.target == FTargets) {
        const xcb_atom_t Targets[] = {FTargets, FUtf8, FPlainUtf8, XCB_ATOM_STRING, FText, FPlain};
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, Request.requestor, Property, XCB_ATOM_ATOM,
                            32, sizeof Targets / sizeof *Targets, Targets);
    } else if (Request.target == FUtf8 || Request.target == FPlainUtf8 || Request.target == FText ||
               Request.target == FPlain || Request.target == XCB_ATOM_STRING) {
        const xcb_atom_t Type = Request.target == FText ? FUtf8 : Request.target;
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, Request.requestor, Property, Type, 8,
                            uint32_t(Text.size()), Text.data());
    } else {
        Notify.property = XCB_NONE;
    }
    xcb_send_event(Connection(), 0, Request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&Notify));
}

void TXSession::Handle(xcb_generic_event_t* Event)
{
    switch (Event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        AnswerSelectionRequest(*reinterpret_cast<xcb_selection_request_event_t*>(Event));
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto* Message = reinterpret_cast<xcb_client_message_event_t*>(Event);
        if (Message->type == FProtocols && Message->data.data32[0] == FPing && Message->window == Root() &&
            Message->data.data32[1] == FPingToken)
            FPingAnswered = true;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<xcb_destroy_notify_event_t*>(Event)->window == FWatched && FWatched != XCB_NONE)
            FDestroyed = true;
        break;
    default:
        break; // errors of our own requests (a focus on a window just unmapped) and notifications
    }
}

void TXSession::WatchForDestruction(xcb_window_t Window)
{
    FWatched = Window;
    FDestroyed = false;
    const uint32_t Events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(Connection(), Window, XCB_CW_EVENT_MASK, Events);
    Flush();
}

void TXSession::Pump(int Ms)
{
    const auto Start = TClock::now();
    Flush();
    do {
        while (xcb_generic_event_t* Event = xcb_poll_for_event(Connection())) {
            Handle(Event);
            std::free(Event);
        }
        Flush();
        const int Left = Ms - ElapsedMs(Start);
        if (Left <= 0 || !Ok())
            break;
        pollfd Fd{xcb_get_file_descriptor(Connection()), POLLIN, 0};
        poll(&Fd, 1, Left);
    } while (true);
}

int TXSession::Ping(xcb_window_t Window, int TimeoutMs)
{
    FPingAnswered = false;
    ++FPingToken;
    SendProtocol(Window, FPing, FPingToken, Window);
    const auto Start = TClock::now();
    while (!FPingAnswered && !FDestroyed && ElapsedMs(Start) < TimeoutMs && Ok())
        Pump(5);
    return FPingAnswered ? ElapsedMs(Start) : -1;
}
