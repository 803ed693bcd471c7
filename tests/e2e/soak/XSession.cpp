#include "XSession.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace {

using TClock = std::chrono::steady_clock;

template <typename T> struct TReply
{
    T* Value;
    explicit TReply(T* Reply) : Value(Reply) {}
    ~TReply() { std::free(Value); }
    T* operator->() const { return Value; }
    explicit operator bool() const { return Value != nullptr; }
};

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
    FC = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(FC))
        throw std::runtime_error("cannot connect to the X server named by DISPLAY");
    const xcb_setup_t* Setup = xcb_get_setup(FC);
    FScreen = xcb_setup_roots_iterator(Setup).data;
    bool Thirty2 = false;
    for (auto F = xcb_setup_pixmap_formats_iterator(Setup); F.rem; xcb_format_next(&F))
        Thirty2 |= F.data->depth == 24 && F.data->bits_per_pixel == 32;
    if (FScreen->root_depth != 24 || !Thirty2 || Setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        throw std::runtime_error(
            "the soak reads the screen of a 24-bit server with 32-bit pixels, LSB first");

    const xcb_query_extension_reply_t* XTest = xcb_get_extension_data(FC, &xcb_test_id);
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
    FDelete = Atom("WM_DELETE_WINDOW");
    FNetName = Atom("_NET_WM_NAME");

    // A window manager's ping answer comes back to the root window.
    const uint32_t RootEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(FC, FScreen->root, XCB_CW_EVENT_MASK, RootEvents);

    FOwner = xcb_generate_id(FC);
    xcb_create_window(FC, XCB_COPY_FROM_PARENT, FOwner, FScreen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);

    const uint8_t First = Setup->min_keycode, Count = uint8_t(Setup->max_keycode - Setup->min_keycode + 1);
    TReply Map(xcb_get_keyboard_mapping_reply(FC, xcb_get_keyboard_mapping(FC, First, Count), nullptr));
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
    xcb_flush(FC);
}

TXSession::~TXSession()
{
    xcb_disconnect(FC);
}

xcb_atom_t TXSession::Atom(const char* Name)
{
    TReply Reply(
        xcb_intern_atom_reply(FC, xcb_intern_atom(FC, 0, uint16_t(std::strlen(Name)), Name), nullptr));
    return Reply ? Reply->atom : XCB_NONE;
}

std::vector<TXSession::TTopLevel> TXSession::ViewableTopLevels()
{
    std::vector<TTopLevel> Windows;
    TReply Tree(xcb_query_tree_reply(FC, xcb_query_tree(FC, FScreen->root), nullptr));
    if (!Tree)
        return Windows;
    const xcb_window_t* Children = xcb_query_tree_children(Tree.Value);
    for (int I = 0; I < xcb_query_tree_children_length(Tree.Value); ++I) {
        TReply Attributes(
            xcb_get_window_attributes_reply(FC, xcb_get_window_attributes(FC, Children[I]), nullptr));
        if (Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            Windows.push_back({Children[I], bool(Attributes->override_redirect)});
    }
    return Windows;
}

std::optional<std::string> TXSession::StringProperty(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type)
{
    TReply Reply(xcb_get_property_reply(FC, xcb_get_property(FC, 0, Window, Name, Type, 0, 256), nullptr));
    if (!Reply)
        return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(Reply.Value)),
                       size_t(xcb_get_property_value_length(Reply.Value)));
}

xcb_window_t TXSession::FindWindow(const std::string& Prefix)
{
    for (const TTopLevel& TopLevel : ViewableTopLevels()) {
        const std::optional<std::string> Title = StringProperty(TopLevel.Window, FNetName, FUtf8);
        if (Title && Title->starts_with(Prefix))
            return TopLevel.Window;
    }
    return XCB_NONE;
}

std::string TXSession::DescribeWindows()
{
    std::string Lines;
    for (const TTopLevel& TopLevel : ViewableTopLevels()) {
        std::string Class = StringProperty(TopLevel.Window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).value_or("");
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

TRectangle TXSession::Geometry(xcb_window_t Window)
{
    TReply Reply(xcb_get_geometry_reply(FC, xcb_get_geometry(FC, Window), nullptr));
    if (!Reply)
        return {};
    TReply Origin(xcb_translate_coordinates_reply(
        FC, xcb_translate_coordinates(FC, Window, FScreen->root, 0, 0), nullptr));
    if (!Origin)
        return {};
    return {Origin->dst_x, Origin->dst_y, Reply->width, Reply->height};
}

int TXSession::ScreenWidth()
{
    auto* Reply = xcb_get_geometry_reply(FC, xcb_get_geometry(FC, FScreen->root), nullptr);
    const int Width = Reply ? Reply->width : FScreen->width_in_pixels;
    std::free(Reply);
    return Width;
}

int TXSession::ScreenHeight()
{
    auto* Reply = xcb_get_geometry_reply(FC, xcb_get_geometry(FC, FScreen->root), nullptr);
    const int Height = Reply ? Reply->height : FScreen->height_in_pixels;
    std::free(Reply);
    return Height;
}

// XTest input and core pointer requests go through the client pointer.
bool TXSession::UsePointer(const std::string& Name)
{
    auto* Devices = xcb_input_xi_query_device_reply(
        FC, xcb_input_xi_query_device(FC, XCB_INPUT_DEVICE_ALL_MASTER), nullptr);
    bool Found = false;
    for (auto It = xcb_input_xi_query_device_infos_iterator(Devices); Devices && It.rem;
         xcb_input_xi_device_info_next(&It))
        if (It.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER &&
            std::string(xcb_input_xi_device_info_name(It.data),
                        size_t(xcb_input_xi_device_info_name_length(It.data))) == Name) {
            xcb_input_xi_set_client_pointer(FC, XCB_NONE, It.data->deviceid);
            Found = true;
        }
    std::free(Devices);
    xcb_flush(FC);
    return Found;
}

void TXSession::FakeInput(uint8_t Type, uint8_t Detail, int X, int Y)
{
    xcb_test_fake_input(FC, Type, Detail, XCB_CURRENT_TIME, FScreen->root, int16_t(X), int16_t(Y), 0);
}

void TXSession::MovePointer(int X, int Y)
{
    FakeInput(XCB_MOTION_NOTIFY, 0, X, Y);
}

void TXSession::PressButton(int Button)
{
    FakeInput(XCB_BUTTON_PRESS, uint8_t(Button));
}

void TXSession::ReleaseButton(int Button)
{
    FakeInput(XCB_BUTTON_RELEASE, uint8_t(Button));
}

void TXSession::PressKey(TKey Key)
{
    FakeInput(XCB_KEY_PRESS, FKeycodes[int(Key)]);
}

void TXSession::ReleaseKey(TKey Key)
{
    FakeInput(XCB_KEY_RELEASE, FKeycodes[int(Key)]);
}

void TXSession::QueryPointer(int& X, int& Y, uint16_t& Buttons)
{
    TReply Reply(xcb_query_pointer_reply(FC, xcb_query_pointer(FC, FScreen->root), nullptr));
    X = Reply ? Reply->root_x : -1;
    Y = Reply ? Reply->root_y : -1;
    Buttons = Reply ? uint16_t(Reply->mask >> 8) : 0;
}

void TXSession::Configure(xcb_window_t Window, const TRectangle& G)
{
    const uint32_t Values[] = {uint32_t(G.X), uint32_t(G.Y), uint32_t(G.Width), uint32_t(G.Height)};
    xcb_configure_window(FC, Window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         Values);
}

void TXSession::MoveWindow(xcb_window_t Window, int X, int Y)
{
    const uint32_t Values[] = {uint32_t(X), uint32_t(Y)};
    xcb_configure_window(FC, Window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, Values);
}

void TXSession::ResizeWindow(xcb_window_t Window, int Width, int Height)
{
    const uint32_t Values[] = {uint32_t(Width), uint32_t(Height)};
    xcb_configure_window(FC, Window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, Values);
}

void TXSession::Map(xcb_window_t Window)
{
    xcb_map_window(FC, Window);
}

void TXSession::Unmap(xcb_window_t Window)
{
    xcb_unmap_window(FC, Window);
}

void TXSession::Focus(xcb_window_t Window)
{
    xcb_set_input_focus(FC, XCB_INPUT_FOCUS_POINTER_ROOT, Window, XCB_CURRENT_TIME);
}

// A WM_PROTOCOLS message, as a window manager sends it: the protocol, a time or token, and one more word.
void TXSession::SendProtocol(xcb_window_t Window, xcb_atom_t Protocol, uint32_t Second, uint32_t Third)
{
    xcb_client_message_event_t Event{};
    Event.response_type = XCB_CLIENT_MESSAGE;
    Event.format = 32;
    Event.window = Window;
    Event.type = FProtocols;
    Event.data.data32[0] = Protocol;
    Event.data.data32[1] = Second;
    Event.data.data32[2] = Third;
    xcb_send_event(FC, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&Event));
    xcb_flush(FC);
}

void TXSession::AskToClose(xcb_window_t Window)
{
    SendProtocol(Window, FDelete, XCB_CURRENT_TIME, 0);
}

bool TXSession::GrabPointer()
{
    TReply Reply(
        xcb_grab_pointer_reply(FC,
                               xcb_grab_pointer(FC, 0, FScreen->root, 0, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr));
    const bool Granted = Reply && Reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (Granted)
        xcb_ungrab_pointer(FC, XCB_CURRENT_TIME);
    xcb_flush(FC);
    return Granted;
}

void TXSession::OwnSelection(const char* Selection, const std::string& Text)
{
    const bool Clipboard = std::strcmp(Selection, "CLIPBOARD") == 0;
    (Clipboard ? FClipboardText : FPrimaryText) = Text;
    xcb_set_selection_owner(FC, FOwner, Clipboard ? FClipboard : FPrimary, XCB_CURRENT_TIME);
    xcb_flush(FC);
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
        xcb_change_property(FC, XCB_PROP_MODE_REPLACE, Request.requestor, Property, XCB_ATOM_ATOM, 32,
                            sizeof Targets / sizeof *Targets, Targets);
    } else if (Request.target == FUtf8 || Request.target == FPlainUtf8 || Request.target == FText ||
               Request.target == FPlain || Request.target == XCB_ATOM_STRING) {
        const xcb_atom_t Type = Request.target == FText ? FUtf8 : Request.target;
        xcb_change_property(FC, XCB_PROP_MODE_REPLACE, Request.requestor, Property, Type, 8,
                            uint32_t(Text.size()), Text.data());
    } else {
        Notify.property = XCB_NONE;
    }
    xcb_send_event(FC, 0, Request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&Notify));
}

void TXSession::Handle(xcb_generic_event_t* Event)
{
    switch (Event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        AnswerSelectionRequest(*reinterpret_cast<xcb_selection_request_event_t*>(Event));
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto* Message = reinterpret_cast<xcb_client_message_event_t*>(Event);
        if (Message->type == FProtocols && Message->data.data32[0] == FPing &&
            Message->window == FScreen->root && Message->data.data32[1] == FPingToken)
            FPingAnswered = true;
        break;
    }
    default:
        break; // errors of our own requests (a focus on a window just unmapped) and notifications
    }
}

void TXSession::Pump(int Ms)
{
    const auto Start = TClock::now();
    xcb_flush(FC);
    do {
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FC)) {
            Handle(Event);
            std::free(Event);
        }
        xcb_flush(FC);
        const int Left = Ms - ElapsedMs(Start);
        if (Left <= 0 || Broken())
            break;
        pollfd Fd{xcb_get_file_descriptor(FC), POLLIN, 0};
        poll(&Fd, 1, Left);
    } while (true);
}

int TXSession::Ping(xcb_window_t Window, int TimeoutMs)
{
    FPingAnswered = false;
    ++FPingToken;
    SendProtocol(Window, FPing, FPingToken, Window);
    const auto Start = TClock::now();
    while (!FPingAnswered && ElapsedMs(Start) < TimeoutMs && !Broken())
        Pump(5);
    return FPingAnswered ? ElapsedMs(Start) : -1;
}

TPicture TXSession::Capture(const TRectangle& Area)
{
    TPicture Picture;
    TReply Reply(
        xcb_get_image_reply(FC,
                            xcb_get_image(FC, XCB_IMAGE_FORMAT_Z_PIXMAP, FScreen->root, int16_t(Area.X),
                                          int16_t(Area.Y), uint16_t(Area.Width), uint16_t(Area.Height), ~0u),
                            nullptr));
    if (!Reply || Reply->depth != 24)
        return Picture;
    const int Length = xcb_get_image_data_length(Reply.Value);
    if (Length < Area.Width * Area.Height * 4)
        return Picture;
    const uint8_t* Data = xcb_get_image_data(Reply.Value);
    Picture.Width = Area.Width;
    Picture.Height = Area.Height;
    Picture.Pixels.resize(size_t(Area.Width * Area.Height));
    for (size_t I = 0; I < Picture.Pixels.size(); ++I) {
        uint32_t Pixel;
        std::memcpy(&Pixel, Data + 4 * I, 4);
        Picture.Pixels[I] = Pixel & 0xffffff;
    }
    return Picture;
}
