#pragma once
// What the X benchmarks share: an Xvfb server of their own, the programs they start in it, and the few
// X requests they watch the screen with. No toolkit: plain xcb, so nothing stands between the
// measurement and the server.

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

// Seconds on the monotonic clock.
double Now();
void SleepFor(double Seconds);

class TXvfb
{
public:
    TXvfb(int Width, int Height);
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    // Empty when the server did not start.
    const std::string& Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

// A program started by the benchmark, stopped with it at the latest.
class TChild
{
public:
    TChild(const std::string& Path, const std::map<std::string, std::string>& Environment);
    ~TChild() { Stop(); }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    pid_t Pid() const { return FPid; }
    bool Running();
    void Stop();
    // Resident memory from /proc, in kilobytes; 0 when not known.
    long ResidentKilobytes() const;

private:
    pid_t FPid = -1;
};

// The environment a Qt program on this display gets: the benchmark's own, with these in front.
std::map<std::string, std::string> QtOnDisplay(const std::string& Display, const std::string& RuntimeDir);

struct TConnection
{
    explicit TConnection(const std::string& Display);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    bool Ok() const { return Connection && !xcb_connection_has_error(Connection); }
    xcb_window_t Root() const { return Screen->root; }

    xcb_connection_t* Connection = nullptr;
    xcb_screen_t* Screen = nullptr;
};

struct TGeometry
{
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// The viewable top-level window of the process, or 0.
xcb_window_t FindWindowOf(TConnection& X, pid_t Pid);
// The window's client area, in root coordinates.
TGeometry GeometryOf(TConnection& X, xcb_window_t Window);

// Pixels of a rectangle of the screen as 0xRRGGBB, row after row; empty when the request failed.
std::vector<uint32_t> ScreenPixels(TConnection& X, int Left, int Top, int Width, int Height);
