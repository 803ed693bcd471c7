#pragma once
// Another client of the X server beside the program, as the end-to-end suites, the soak and the X
// benchmarks each are: it finds the program's window and reads where it is and what the screen shows
// there, puts it elsewhere as a window manager would, drives the pointer through XTest, asks for the
// pointer as another client would, and gives the screen other sizes. Plain xcb, no toolkit: the soak and
// the benchmarks have none, and nothing stands between what they measure and the server.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace XClient {

// A reply of xcb's, freed when it goes out of scope.
template <typename T> struct TReply
{
    T* Value;
    explicit TReply(T* Reply) : Value(Reply) {}
    ~TReply() { std::free(Value); }
    TReply(const TReply&) = delete;
    TReply& operator=(const TReply&) = delete;
    T* operator->() const { return Value; }
    explicit operator bool() const { return Value != nullptr; }
};

struct TSize
{
    int Width = 0, Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRectangle
{
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Contains(int PX, int PY) const { return PX >= X && PY >= Y && PX < X + Width && PY < Y + Height; }
    friend bool operator==(const TRectangle&, const TRectangle&) = default;
};

// A screen area, pixel by pixel as 0xRRGGBB, row after row; empty when the server did not give it.
struct TPicture
{
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int X, int Y) const { return Pixels[size_t(Y * Width + X)]; }
    friend bool operator==(const TPicture&, const TPicture&) = default;
};

// Where the pointer is, and the buttons the server sees held (bit 0 for button 1); -1 where not known.
struct TPointer
{
    int X = -1, Y = -1;
    uint16_t Buttons = 0;
};

struct TProperty
{
    xcb_atom_t Type = XCB_NONE;
    std::string Value;
};

struct TTopLevel
{
    xcb_window_t Window;
    bool OverrideRedirect;
};

class TConnection
{
public:
    // A connection of its own, to the display named or else to the one DISPLAY names.
    explicit TConnection(const std::string& Display = {});
    // A connection that another part of the process made and closes: the suites' toolkit's.
    explicit TConnection(xcb_connection_t* Borrowed);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    xcb_connection_t* Connection() const { return FC; }
    xcb_screen_t* Screen() const { return FScreen; }
    xcb_window_t Root() const { return FScreen->root; }
    bool Ok() const { return FC && !xcb_connection_has_error(FC); }
    void Flush() { xcb_flush(FC); }

    // Asked of the server once, then remembered: a name's atom lasts as long as the server.
    xcb_atom_t Atom(const char* Name);
    std::string AtomName(xcb_atom_t Atom);
    // Up to Longs 32-bit units of the property; none when the window is gone.
    std::optional<TProperty> Property(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type, uint32_t Longs);

    // The root's children that are mapped and viewable, bottom first.
    std::vector<TTopLevel> ViewableTopLevels();
    // The viewable top-level window of the process, or none.
    xcb_window_t FindWindowOf(pid_t Pid);
    // The viewable top-level window whose title starts with Prefix, or none.
    xcb_window_t FindWindow(const std::string& Prefix);
    // The window's inside on the root window, whether a window manager has put a frame around it or not;
    // empty when the window is gone.
    TRectangle Geometry(xcb_window_t Window);
    // Whether a window manager holds the window in a frame of its own.
    bool Framed(xcb_window_t Window);
    // A window manager names itself on the root window, through a window of its own that still exists.
    bool WindowManagerRuns();
    // The screen as large as it is now, which RandR changes; none when the server does not answer.
    std::optional<TSize> ScreenSize();

    // Puts the window where a window manager would, and makes it that large.
    void Configure(xcb_window_t Window, const TRectangle& Geometry);
    // A WM_PROTOCOLS message, as a window manager sends it: the protocol, a time or token, and one more word.
    void SendProtocol(xcb_window_t Window, xcb_atom_t Protocol, uint32_t Second, uint32_t Third);
    // As a window manager's close box does it.
    void AskToClose(xcb_window_t Window);

    // Input through XTest, as the client pointer and the keyboard give it; positions on the root window.
    void FakeInput(uint8_t Type, uint8_t Detail, int X = 0, int Y = 0);
    void MovePointer(int X, int Y) { FakeInput(XCB_MOTION_NOTIFY, 0, X, Y); }
    void PressButton(int Button) { FakeInput(XCB_BUTTON_PRESS, uint8_t(Button)); }
    void ReleaseButton(int Button) { FakeInput(XCB_BUTTON_RELEASE, uint8_t(Button)); }
    TPointer QueryPointer();
    // The master pointer that this connection's input and pointer queries act on from now on, by name
    // ("Virtual core pointer", or one that CreateMaster made); false where there is none of that name.
    bool UsePointer(const std::string& Name);
    // The master pointer that the core requests of Window's client act on, its client pointer, by device
    // id; none where that client has none set or the window is gone.
    std::optional<uint16_t> ClientPointerOf(xcb_window_t Window);
    // An active pointer grab of its own, let go again at once: true when it was granted.
    bool GrabPointer();

    TPicture Capture(const TRectangle& Area);
    // The same in two steps, so that several areas can be asked for before any answer is awaited.
    xcb_get_image_cookie_t AskForPicture(const TRectangle& Area);
    TPicture Picture(xcb_get_image_cookie_t Asked, const TRectangle& Area);

private:
    xcb_connection_t* FC = nullptr;
    xcb_screen_t* FScreen = nullptr;
    bool FOwned = true;
    std::map<std::string, xcb_atom_t> FAtoms;
};

// The display that DISPLAY names, changed through its own tools, each run to its end; false when a tool
// could not be started.
//
// The screen's sizes through RandR, as when a monitor's resolution changes. The virtual framebuffer's
// output, "screen", offers only the size it started with: other sizes are taught to it first.
std::string ModeName(TSize Size);
bool AddScreenMode(TSize Size);
bool UseScreenMode(TSize Size);
// The screen alone made that large, its output keeping its mode: the root window changes size while no
// monitor does.
bool UseScreenSize(TSize Size);
// A master pointer named Name + " pointer", and its keyboard: another user's mouse.
bool CreateMaster(const std::string& Name);
bool RemoveMaster(const std::string& Name);

} // namespace XClient
