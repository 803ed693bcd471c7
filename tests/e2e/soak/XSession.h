#pragma once
// The soak's own connection to the X server: another client beside the program. It types and moves
// the mouse through XTest, moves and resizes the program's window as a window manager would, owns the
// selections it pastes from, grabs the pointer to see whether it is free, and reads the screen.

#include "XClient.h"

#include <cstdint>
#include <string>

using XClient::TPicture;
using XClient::TRectangle;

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

// What the soak asks of the server beyond what every other client asks (XClient.h): the keys it types,
// the window manager's moves of a window, the selections it owns, and pings.
class TXSession : public XClient::TConnection
{
public:
    TXSession();

    // The screen as large as it is now: RandR changes it.
    int ScreenWidth() { return SizeNow().Width; }
    int ScreenHeight() { return SizeNow().Height; }

    // Every mapped top-level window, one line each: what shows on the screen besides the program.
    std::string DescribeWindows();

    void PressKey(TKey Key);
    void ReleaseKey(TKey Key);

    // What a window manager does to a client's window, besides Configure and AskToClose.
    void MoveWindow(xcb_window_t Window, int X, int Y);
    void ResizeWindow(xcb_window_t Window, int Width, int Height);
    void Map(xcb_window_t Window);
    void Unmap(xcb_window_t Window);
    void Focus(xcb_window_t Window);

    // Owns the selection ("CLIPBOARD" or "PRIMARY") and hands Text to whoever asks for it.
    void OwnSelection(const char* Selection, const std::string& Text);

    // Sends the window manager's ping and waits up to TimeoutMs for the answer; the time taken, or -1.
    int Ping(xcb_window_t Window, int TimeoutMs);

    // Handles what the server sends us (selection requests above all) for Ms milliseconds.
    void Pump(int Ms);

    // From now on, notes when the server destroys Window (the program's), whoever asked it to.
    void WatchForDestruction(xcb_window_t Window);
    bool Destroyed() const { return FDestroyed; }

private:
    XClient::TSize SizeNow();
    void Handle(xcb_generic_event_t* Event);
    void AnswerSelectionRequest(const xcb_selection_request_event_t& Request);

    xcb_window_t FOwner = XCB_NONE; // owns the selections; never mapped
    xcb_keycode_t FKeycodes[int(TKey::Count)] = {};
    std::string FClipboardText, FPrimaryText;
    uint32_t FPingToken = 0;
    bool FPingAnswered = false;
    xcb_window_t FWatched = XCB_NONE;
    bool FDestroyed = false;
    xcb_atom_t FClipboard, FPrimary, FTargets, FUtf8, FText, FPlainUtf8, FPlain, FProtocols, FPing;
};
