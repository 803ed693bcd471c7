/*
 * Talks to an X server over one xcb connection for state, input and window requests, and starts
 * the xrandr and xinput tools for changes to screen sizes and master pointers. Queries follow one
 * path: send a request, hold the reply in a TReply, and turn a null reply into an empty or absent
 * result. Window searches go through the root's viewable children and then read a property of
 * each. Atoms are cached per connection. Requests without a reply sit in xcb's buffer until a
 * flush or a later wait for a reply.
 */
#include "XClient.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

extern char** environ;

namespace XClient {

namespace {

// The query returns master keyboards as well as pointers, so both the type and the full name must
// match.
std::optional<xcb_input_device_id_t> MasterPointer(xcb_connection_t* C, const std::string& Name)
{
    TReply Devices(xcb_input_xi_query_device_reply(
        C, xcb_input_xi_query_device(C, XCB_INPUT_DEVICE_ALL_MASTER), nullptr));
    if (!Devices)
        return std::nullopt;
    // The records vary in length, so only xcb's own step finds the next one. They lie inside the
    // reply, which must outlive the loop.
    for (auto It = xcb_input_xi_query_device_infos_iterator(Devices.Value); It.rem;
         xcb_input_xi_device_info_next(&It))
        if (It.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER &&
            std::string(xcb_input_xi_device_info_name(It.data),
                        size_t(xcb_input_xi_device_info_name_length(It.data))) == Name)
            return It.data->deviceid;
    return std::nullopt;
}

// Its output goes nowhere: what the suites read is the server's state afterwards.
bool RunTool(const std::vector<std::string>& Arguments)
{
    std::vector<char*> Argv;
    for (const std::string& A : Arguments)
        Argv.push_back(const_cast<char*>(A.c_str()));
    // The argument array must end in a null pointer. The other entries point into Arguments, which
    // outlives the spawn.
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Comes after the open, so that stderr copies the stdout already sent to /dev/null and not the
    // inherited one.
    posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t Pid;
    const bool Started = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&Actions);
    // Waiting reaps the child and lets the caller read the server only once the tool has ended.
    if (Started)
        waitpid(Pid, nullptr, 0);
    return Started;
}

} // namespace

TConnection::TConnection(const std::string& Display)
{
    int ScreenNumber = 0;
    FC = xcb_connect(Display.empty() ? nullptr : Display.c_str(), &ScreenNumber);
    // On failure FScreen stays null, so check Ok() before calling Root() or anything that uses it.
    // FC is still an object that the destructor must release.
    if (xcb_connection_has_error(FC))
        return;
    xcb_screen_iterator_t It = xcb_setup_roots_iterator(xcb_get_setup(FC));
    // The display's name picks the screen: ":0.1" gives ScreenNumber 1, hence one step from the
    // first root.
    for (int I = 0; I < ScreenNumber; ++I)
        xcb_screen_next(&It);
    FScreen = It.data;
}

// Takes the first screen, whatever the connection's default is. The setup is read at once, so
// Borrowed must already be working, and it must outlive this object.
TConnection::TConnection(xcb_connection_t* Borrowed)
    : FC(Borrowed), FScreen(xcb_setup_roots_iterator(xcb_get_setup(Borrowed)).data), FOwned(false)
{
}

TConnection::~TConnection()
{
    if (FOwned)
        xcb_disconnect(FC);
}

xcb_atom_t TConnection::Atom(const char* Name)
{
    if (const auto Known = FAtoms.find(Name); Known != FAtoms.end())
        return Known->second;
    TReply Reply(
        xcb_intern_atom_reply(FC, xcb_intern_atom(FC, 0, uint16_t(std::strlen(Name)), Name), nullptr));
    // A failure is not cached, so the next call asks again.
    if (!Reply)
        return XCB_NONE;
    return FAtoms[Name] = Reply->atom;
}

std::string TConnection::AtomName(xcb_atom_t Atom)
{
    TReply Reply(xcb_get_atom_name_reply(FC, xcb_get_atom_name(FC, Atom), nullptr));
    if (!Reply)
        return {};
    return std::string(xcb_get_atom_name_name(Reply.Value),
                       size_t(xcb_get_atom_name_name_length(Reply.Value)));
}

// A property that is missing or of another type still gives a result, with an empty Value, so
// callers check the size or content.
std::optional<TProperty> TConnection::Property(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type,
                                               uint32_t Longs)
{
    TReply Reply(xcb_get_property_reply(FC, xcb_get_property(FC, 0, Window, Name, Type, 0, Longs), nullptr));
    if (!Reply)
        return std::nullopt;
    return TProperty{Reply->type, std::string(static_cast<const char*>(xcb_get_property_value(Reply.Value)),
                                              size_t(xcb_get_property_value_length(Reply.Value)))};
}

std::vector<TTopLevel> TConnection::ViewableTopLevels()
{
    std::vector<TTopLevel> Windows;
    TReply Tree(xcb_query_tree_reply(FC, xcb_query_tree(FC, Root()), nullptr));
    if (!Tree)
        return Windows;
    const xcb_window_t* Children = xcb_query_tree_children(Tree.Value);
    for (int I = 0; I < xcb_query_tree_children_length(Tree.Value); ++I) {
        // A window can vanish after the tree was read; its null reply just leaves it out.
        TReply Attributes(
            xcb_get_window_attributes_reply(FC, xcb_get_window_attributes(FC, Children[I]), nullptr));
        if (Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            Windows.push_back({Children[I], bool(Attributes->override_redirect)});
    }
    return Windows;
}

xcb_window_t TConnection::FindWindowOf(pid_t Pid)
{
    const xcb_atom_t PidAtom = Atom("_NET_WM_PID");
    for (const TTopLevel& TopLevel : ViewableTopLevels()) {
        const std::optional<TProperty> Owner = Property(TopLevel.Window, PidAtom, XCB_ATOM_CARDINAL, 1);
        uint32_t Value = 0;
        // Only a value of exactly four bytes is a usable id; an unset property has none and is
        // passed over.
        if (Owner && Owner->Value.size() == sizeof Value) {
            std::memcpy(&Value, Owner->Value.data(), sizeof Value);
            if (Value == uint32_t(Pid))
                return TopLevel.Window;
        }
    }
    return XCB_NONE;
}

xcb_window_t TConnection::FindWindow(const std::string& Prefix)
{
    const xcb_atom_t Name = Atom("_NET_WM_NAME"), Utf8 = Atom("UTF8_STRING");
    for (const TTopLevel& TopLevel : ViewableTopLevels()) {
        const std::optional<TProperty> Title = Property(TopLevel.Window, Name, Utf8, 256);
        if (Title && Title->Value.starts_with(Prefix))
            return TopLevel.Window;
    }
    return XCB_NONE;
}

TRectangle TConnection::Geometry(xcb_window_t Window)
{
    // Both requests go out before either reply is awaited, which costs one round trip instead of
    // two. The translation of the window's own 0,0 gives its place on the root even inside a
    // frame.
    const xcb_get_geometry_cookie_t Size = xcb_get_geometry(FC, Window);
    const xcb_translate_coordinates_cookie_t Origin = xcb_translate_coordinates(FC, Window, Root(), 0, 0);
    TReply SizeReply(xcb_get_geometry_reply(FC, Size, nullptr));
    TReply OriginReply(xcb_translate_coordinates_reply(FC, Origin, nullptr));
    if (!SizeReply || !OriginReply)
        return {};
    return {OriginReply->dst_x, OriginReply->dst_y, SizeReply->width, SizeReply->height};
}

bool TConnection::Framed(xcb_window_t Window)
{
    TReply Tree(xcb_query_tree_reply(FC, xcb_query_tree(FC, Window), nullptr));
    return Tree && Tree->parent != Tree->root;
}

// A window manager that has gone leaves its check window's name on the root window: it runs only while
// the window named there still exists and names itself the same way.
bool TConnection::WindowManagerRuns()
{
    const xcb_atom_t CheckAtom = Atom("_NET_SUPPORTING_WM_CHECK");
    auto Named = [&](xcb_window_t Window) -> xcb_window_t {
        const std::optional<TProperty> Check = Property(Window, CheckAtom, XCB_ATOM_WINDOW, 1);
        xcb_window_t Value = XCB_NONE;
        if (Check && Check->Value.size() == sizeof Value)
            std::memcpy(&Value, Check->Value.data(), sizeof Value);
        return Value;
    };
    const xcb_window_t CheckWindow = Named(Root());
    // If the named window is gone, the second read gives XCB_NONE, which cannot equal the nonzero
    // CheckWindow.
    return CheckWindow != XCB_NONE && Named(CheckWindow) == CheckWindow;
}

std::optional<TSize> TConnection::ScreenSize()
{
    // Asks about the root window because the size in FScreen dates from the connection's start.
    TReply Reply(xcb_get_geometry_reply(FC, xcb_get_geometry(FC, Root()), nullptr));
    if (!Reply)
        return std::nullopt;
    return TSize{Reply->width, Reply->height};
}

void TConnection::Configure(xcb_window_t Window, const TRectangle& G)
{
    // The server reads the values in the order of the mask bits: x, y, width, height. A negative
    // position survives the cast, as its low 16 bits are read as signed. Nothing is flushed here.
    const uint32_t Values[] = {uint32_t(G.X), uint32_t(G.Y), uint32_t(G.Width), uint32_t(G.Height)};
    xcb_configure_window(FC, Window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         Values);
}

void TConnection::SendProtocol(xcb_window_t Window, xcb_atom_t Protocol, uint32_t Second, uint32_t Third)
{
    xcb_client_message_event_t Event{};
    Event.response_type = XCB_CLIENT_MESSAGE;
    Event.format = 32;
    Event.window = Window;
    Event.type = Atom("WM_PROTOCOLS");
    Event.data.data32[0] = Protocol;
    Event.data.data32[1] = Second;
    Event.data.data32[2] = Third;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(FC, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&Event));
    xcb_flush(FC);
}

// Only a request: the client decides whether and when the window goes.
void TConnection::AskToClose(xcb_window_t Window)
{
    SendProtocol(Window, Atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0);
}

// The current time means no delay, and a motion with Detail 0 is absolute. Positions must fit 16
// bits. Call Flush() after a series, or the input may wait in the buffer.
void TConnection::FakeInput(uint8_t Type, uint8_t Detail, int X, int Y)
{
    xcb_test_fake_input(FC, Type, Detail, XCB_CURRENT_TIME, Root(), int16_t(X), int16_t(Y), 0);
}

TPointer TConnection::QueryPointer()
{
    TReply Reply(xcb_query_pointer_reply(FC, xcb_query_pointer(FC, Root()), nullptr));
    if (!Reply)
        return {};
    // Button 1 is bit 8 of the mask, so the shift brings it to bit 0: buttons 1 and 3 held give
    // 0x500, thus 5.
    return {Reply->root_x, Reply->root_y, uint16_t(Reply->mask >> 8)};
}

// XTest input and core pointer requests go through the client pointer.
bool TConnection::UsePointer(const std::string& Name)
{
    const std::optional<xcb_input_device_id_t> Device = MasterPointer(FC, Name);
    // XCB_NONE for the window means this connection itself. The true returned later says that the
    // name was found; the server's handling of this request is not checked.
    if (Device)
        xcb_input_xi_set_client_pointer(FC, XCB_NONE, *Device);
    xcb_flush(FC);
    return Device.has_value();
}

std::optional<uint16_t> TConnection::ClientPointerOf(xcb_window_t Window)
{
    TReply Reply(
        xcb_input_xi_get_client_pointer_reply(FC, xcb_input_xi_get_client_pointer(FC, Window), nullptr));
    if (!Reply || !Reply->set)
        return std::nullopt;
    return Reply->deviceid;
}

bool TConnection::GrabPointer()
{
    TReply Reply(
        xcb_grab_pointer_reply(FC,
                               xcb_grab_pointer(FC, 0, Root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr));
    // A grab held by another client gives a different status, hence false.
    const bool Granted = Reply && Reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (Granted)
        xcb_ungrab_pointer(FC, XCB_CURRENT_TIME);
    // Sends the ungrab now; left in the buffer, it would keep the pointer from other clients.
    xcb_flush(FC);
    return Granted;
}

TPicture TConnection::Capture(const TRectangle& Area)
{
    return Picture(AskForPicture(Area), Area);
}

// Each cookie goes to Picture once, with the same Area, since the reply does not carry the width
// and height.
xcb_get_image_cookie_t TConnection::AskForPicture(const TRectangle& Area)
{
    return xcb_get_image(FC, XCB_IMAGE_FORMAT_Z_PIXMAP, Root(), int16_t(Area.X), int16_t(Area.Y),
                         uint16_t(Area.Width), uint16_t(Area.Height), ~0u);
}

// The screens read are 24 bits deep, with 32 bits to a pixel.
TPicture TConnection::Picture(xcb_get_image_cookie_t Asked, const TRectangle& Area)
{
    TPicture Picture;
    TReply Reply(xcb_get_image_reply(FC, Asked, nullptr));
    // Four bytes to a pixel: a 10 by 5 area needs at least 200. An area reaching off the screen is
    // refused by the server and ends here too, as an empty picture.
    if (!Reply || Reply->depth != 24 || xcb_get_image_data_length(Reply.Value) < Area.Width * Area.Height * 4)
        return Picture;
    const uint8_t* Data = xcb_get_image_data(Reply.Value);
    Picture.Width = Area.Width;
    Picture.Height = Area.Height;
    Picture.Pixels.resize(size_t(Area.Width * Area.Height));
    for (size_t I = 0; I < Picture.Pixels.size(); ++I) {
        uint32_t Pixel;
        std::memcpy(&Pixel, Data + 4 * I, 4);
        // The top byte is padding with no set meaning; clearing it lets pictures be compared by
        // value.
        Picture.Pixels[I] = Pixel & 0xffffff;
    }
    return Picture;
}

std::string ModeName(TSize Size)
{
    return std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
}

// The width fills all four horizontal timings and the height all four vertical ones, so 800x600
// has no blanking. The mode must exist before it can be added to the output, and both must precede
// UseScreenMode for a new size.
bool AddScreenMode(TSize Size)
{
    const std::string Name = ModeName(Size);
    const std::string W = std::to_string(Size.Width), H = std::to_string(Size.Height);
    return RunTool({"xrandr", "--newmode", Name, "60", W, W, W, W, H, H, H, H}) &&
           RunTool({"xrandr", "--addmode", "screen", Name});
}

bool UseScreenMode(TSize Size)
{
    const std::string Name = ModeName(Size);
    // Setting --fb too keeps the root window the same size as the mode.
    return RunTool({"xrandr", "--output", "screen", "--mode", Name, "--fb", Name});
}

bool UseScreenSize(TSize Size)
{
    return RunTool({"xrandr", "--fb", ModeName(Size)});
}

bool CreateMaster(const std::string& Name)
{
    return RunTool({"xinput", "create-master", Name});
}

bool RemoveMaster(const std::string& Name)
{
    // Takes the name given to CreateMaster, without the suffix, whereas UsePointer needs it:
    // "second" here, "second pointer" there. Removing the pointer removes its paired keyboard as
    // well.
    return RunTool({"xinput", "remove-master", Name + " pointer"});
}

} // namespace XClient
