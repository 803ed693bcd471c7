#pragma once
// The soak's own connection to the X server: another client beside the program. It types and moves
// the mouse through XTest, moves and resizes the program's window as a window manager would, owns the
// selections it pastes from, grabs the pointer to see whether it is free, and reads the screen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

struct TRectangle
{
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Contains(int PX, int PY) const { return PX >= X && PY >= Y && PX < X + Width && PY < Y + Height; }
};

// A screen area, pixel by pixel as 0xRRGGBB.
struct TPicture
{
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int X, int Y) const { return Pixels[size_t(Y * Width + X)]; }
    friend bool operator==(const TPicture&, const TPicture&) = default;
};

// Keys the soak presses, by what they type on the server's keyboard map.
enum class TKey
{
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    A,
    V,
    X,
    Z,
    Minus,
    Period,
    Space,
    Equal,
    BackSpace,
    Delete,
    Return,
    Tab,
    Escape,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    Control,
    Shift,
    Count
};

class TXSession
{
public:
    TXSession();
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    // The screen as large as it is now: RandR changes it.
    int ScreenWidth();
    int ScreenHeight();

    // The master pointer that our pointer input and queries act on from now on; by name ("Virtual core
    // pointer", or one that xinput create-master made). False where there is none of that name.
    bool UsePointer(const std::string& Name);

    // The mapped top-level window whose title starts with Prefix, or none.
    xcb_window_t FindWindow(const std::string& Prefix);
    TRectangle Geometry(xcb_window_t Window);
    // Every mapped top-level window, one line each: what shows on the screen besides the program.
    std::string DescribeWindows();

    void MovePointer(int X, int Y);
    void PressButton(int Button);
    void ReleaseButton(int Button);
    void PressKey(TKey Key);
    void ReleaseKey(TKey Key);
    // Where the pointer is, and the buttons the server sees held (bit 0 for button 1).
    void QueryPointer(int& X, int& Y, uint16_t& Buttons);

    // What a window manager does to a client's window.
    void Configure(xcb_window_t Window, const TRectangle& Geometry);
    void MoveWindow(xcb_window_t Window, int X, int Y);
    void ResizeWindow(xcb_window_t Window, int Width, int Height);
    void Map(xcb_window_t Window);
    void Unmap(xcb_window_t Window);
    void Focus(xcb_window_t Window);
    void AskToClose(xcb_window_t Window);

    // An active pointer grab of our own, at once let go again: true when it was granted.
    bool GrabPointer();

    // Owns the selection ("CLIPBOARD" or "PRIMARY") and hands Text to whoever asks for it.
    void OwnSelection(const char* Selection, const std::string& Text);

    // Sends the window manager's ping and waits up to TimeoutMs for the answer; the time taken, or -1.
    int Ping(xcb_window_t Window, int TimeoutMs);

    TPicture Capture(const TRectangle& Area);

    // Handles what the server sends us (selection requests above all) for Ms milliseconds.
    void Pump(int Ms);
    void Flush() { xcb_flush(FC); }
    bool Broken() const { return xcb_connection_has_error(FC) != 0; }

private:
    struct TTopLevel
    {
        xcb_window_t Window;
        bool OverrideRedirect;
    };
    // The root's children that are mapped and viewable, bottom first.
    std::vector<TTopLevel> ViewableTopLevels();
    std::optional<std::string> StringProperty(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type);

    xcb_atom_t Atom(const char* Name);
    void Handle(xcb_generic_event_t* Event);
    void AnswerSelectionRequest(const xcb_selection_request_event_t& Request);
    void FakeInput(uint8_t Type, uint8_t Detail, int X = 0, int Y = 0);
    void SendProtocol(xcb_window_t Window, xcb_atom_t Protocol, uint32_t Second, uint32_t Third);

    xcb_connection_t* FC = nullptr;
    xcb_screen_t* FScreen = nullptr;
    xcb_window_t FOwner = XCB_NONE; // owns the selections; never mapped
    xcb_keycode_t FKeycodes[int(TKey::Count)] = {};
    std::string FClipboardText, FPrimaryText;
    uint32_t FPingToken = 0;
    bool FPingAnswered = false;
    xcb_atom_t FClipboard, FPrimary, FTargets, FUtf8, FText, FPlainUtf8, FPlain, FProtocols, FPing, FDelete,
        FNetName;
};
