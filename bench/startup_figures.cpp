// Start-up and memory of the real program beside two Qt programs built the same way: an empty Qt window
// of the same size, and the plain Qt peer (bench/qt_peer.cpp), the same window with its spin box and
// curve written the plain Qt way. From starting the process to its first frame on the screen, seen from
// outside, and the resident memory once it stands. The three start in turn, several times; medians are
// compared. On X11 (an Xvfb of its own) the first frame is the first XDamage report on a window whose
// middle then no longer shows the root's black; on Wayland (a headless sway of its own) it is the
// window's mapping, which the compositor does when the window commits its first painted buffer.

#include "CommandLine.h"
#include "Summary.h"
#include "Sway.h"
#include "XClient.h"
#include "XSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <xcb/damage.h>

namespace {

// Rounds unless --rounds says otherwise.
constexpr int DefaultRounds = 15;
int Rounds = DefaultRounds;
constexpr double StartTimeout = 20;
// Long enough for whatever a program does right after its first frame to be done.
constexpr double SettleBeforeMemory = 0.3;
// Smaller windows (a toolkit's helper windows, if drawn at all) are not the program's frame.
constexpr int SmallestFrame = 100;

struct TStart
{
    bool Ok = false;
    double Seconds = 0;
    long ResidentKilobytes = 0;
};

class TWatcher
{
public:
    explicit TWatcher(const std::string& Display) : FX(Display)
    {
        xcb_connection_t* C = FX.Connection();
        free(xcb_damage_query_version_reply(C, xcb_damage_query_version(C, 1, 1), nullptr));
        const xcb_query_extension_reply_t* Damage = xcb_get_extension_data(C, &xcb_damage_id);
        FNotify = Damage && Damage->present ? Damage->first_event + XCB_DAMAGE_NOTIFY : -1;
        const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(C, FX.Root(), XCB_CW_EVENT_MASK, &Mask);
        xcb_flush(C);
    }

    bool Ok() const { return FX.Ok() && FNotify >= 0; }
    int BlackReports = 0;

    TStart Start(const std::string& Program, const TEnvironment& Environment)
    {
        Drain();
        TStart Result;
        const double Started = MonotonicNow();
        TProcess Child({Program}, Environment);
        pollfd Wait{xcb_get_file_descriptor(FX.Connection()), POLLIN, 0};
        while (!Result.Ok && MonotonicNow() < Started + StartTimeout) {
            xcb_generic_event_t* Event = xcb_poll_for_event(FX.Connection());
            if (!Event) {
                poll(&Wait, 1, 1);
                continue;
            }
            const int Type = Event->response_type & 0x7F;
            if (Type == XCB_CREATE_NOTIFY) {
                // Watched from its creation on, before it can be mapped, let alone drawn.
                const auto* Created = reinterpret_cast<xcb_create_notify_event_t*>(Event);
                xcb_damage_create(FX.Connection(), xcb_generate_id(FX.Connection()), Created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(FX.Connection());
            } else if (Type == FNotify) {
                const auto* Damaged = reinterpret_cast<xcb_damage_notify_event_t*>(Event);
                // A report that leaves the window black was the server's (its mapping, say), not a
                // frame: the damage is taken off first, so that the frame's own comes as a report of its own.
                if (Damaged->geometry.width >= SmallestFrame && Damaged->geometry.height >= SmallestFrame) {
                    Result.Seconds = MonotonicNow() - Started;
                    xcb_damage_subtract(FX.Connection(), Damaged->damage, XCB_NONE, XCB_NONE);
                    Result.Ok = Painted(Damaged->drawable);
                    BlackReports += !Result.Ok;
                }
            }
            free(Event);
        }
        if (Result.Ok) {
            SleepSeconds(SettleBeforeMemory);
            Result.ResidentKilobytes = Child.ResidentKilobytes();
        }
        Child.Stop();
        return Result;
    }

private:
    // The middle of the window no longer shows the root's black: what the damage reported was a frame.
    bool Painted(xcb_window_t Window)
    {
        const XClient::TRectangle G = FX.Geometry(Window);
        const std::vector<uint32_t> Middle = FX.Capture({G.X + G.Width / 2, G.Y + G.Height / 2, 1, 1}).Pixels;
        return !Middle.empty() && Middle[0] != 0;
    }

    // Events of the last program's windows, gone with it, must not count for the next.
    void Drain()
    {
        free(xcb_get_input_focus_reply(FX.Connection(), xcb_get_input_focus(FX.Connection()), nullptr));
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FX.Connection()))
            free(Event);
    }

    XClient::TConnection FX;
    int FNotify = -1;
};

// The same on Wayland: the compositor adds a window to its tree when the window maps, and it maps
// when the window commits its first buffer, which Qt does once it has painted it.
class TWaylandWatcher
{
public:
    TWaylandWatcher(TSway& Sway, TEnvironment Environment) : FSway(Sway), FEnvironment(std::move(Environment))
    {
    }

    TStart Start(const std::string& Program)
    {
        TStart Result;
        const double Started = MonotonicNow();
        TProcess Child({Program}, FEnvironment);
        while (!Result.Ok && MonotonicNow() < Started + StartTimeout) {
            Result.Ok = Mapped(FSway.Ipc(TSway::GetTree), Child.Pid());
            Result.Seconds = MonotonicNow() - Started;
            if (!Result.Ok)
                SleepSeconds(0.0005);
        }
        if (Result.Ok) {
            SleepSeconds(SettleBeforeMemory);
            Result.ResidentKilobytes = Child.ResidentKilobytes();
        }
        Child.Stop();
        return Result;
    }

private:
    static bool Mapped(const std::string& Tree, pid_t Pid)
    {
        const std::string Key = "\"pid\": " + std::to_string(Pid);
        for (size_t At = Tree.find(Key); At != std::string::npos; At = Tree.find(Key, At + 1))
            if (!std::isdigit(static_cast<unsigned char>(Tree[At + Key.size()])))
                return true;
        return false;
    }

    TSway& FSway;
    TEnvironment FEnvironment;
};

constexpr int Count = 3;
const char* const Names[Count] = {"closed-curve", "bare Qt", "Qt peer"};

struct TStarts
{
    bool Ok = false;
    std::vector<double> Seconds[Count], Kilobytes[Count];
};

// A first start of each, not counted, so that none pays alone for a cold file cache; then rounds in
// which the three take turns in an order that turns every round.
TStarts StartInTurn(const std::string (&Programs)[Count],
                    const std::function<TStart(const std::string&)>& Start)
{
    TStarts Result;
    Result.Ok = true;
    for (int P = 0; P < Count && Result.Ok; ++P)
        Result.Ok = Start(Programs[P]).Ok;
    for (int Round = 0; Round < Rounds && Result.Ok; ++Round) {
        for (int Turn = 0; Turn < Count && Result.Ok; ++Turn) {
            const int P = (Turn + Round) % Count;
            const TStart One = Start(Programs[P]);
            Result.Ok = One.Ok;
            Result.Seconds[P].push_back(One.Seconds);
            Result.Kilobytes[P].push_back(double(One.ResidentKilobytes));
        }
    }
    if (!Result.Ok)
        std::printf("  a start did not reach its first frame\n");
    for (int P = 0; P < Count && Result.Ok; ++P)
        std::printf("  %-12s first frame after %.1f ms (median of %d; fastest %.1f, slowest %.1f), resident "
                    "%.0f kB\n",
                    Names[P], Median(Result.Seconds[P]) * 1e3, Rounds, Percentile(Result.Seconds[P], 0) * 1e3,
                    Percentile(Result.Seconds[P], 1) * 1e3, Median(Result.Kilobytes[P]));
    return Result;
}

double Ratio(const TStarts& Starts, const std::vector<double> (&Of)[Count], int Over)
{
    return Starts.Ok ? Median(Of[0]) / Median(Of[Over]) : NAN;
}

TEnvironment QtOnWayland(const TSway& Sway, const std::string& RuntimeDir)
{
    TEnvironment Result = CurrentEnvironment();
    Result.erase("DISPLAY");
    Result.erase("WAYLAND_SOCKET");
    Result["WAYLAND_DISPLAY"] = Sway.WaylandDisplay();
    Result["QT_QPA_PLATFORM"] = "wayland";
    Result["XDG_RUNTIME_DIR"] = RuntimeDir;
    return Result;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string Programs[Count] = {Argument(argc, argv, "--program"), Argument(argc, argv, "--bare"),
                                         Argument(argc, argv, "--peer")};
    const std::string RuntimeDir = Argument(argc, argv, "--runtime-dir");
    TSummary Summary(Argument(argc, argv, "--summary"));
    Rounds = std::max(1, std::atoi(Argument(argc, argv, "--rounds", std::to_string(DefaultRounds)).c_str()));
    const bool OnWayland = !Flag(argc, argv, "--no-wayland");

    std::printf("X11, Xvfb 3840 x 2160:\n");
    TStarts X11;
    {
        TXvfb Server(3840, 2160);
        if (!Server.Display().empty()) {
            TWatcher Watcher(Server.Display());
            const TEnvironment Environment = QtOnDisplay(Server.Display(), RuntimeDir);
            if (Watcher.Ok())
                X11 = StartInTurn(Programs, [&](const std::string& Program) {
                    return Watcher.Start(Program, Environment);
                });
            std::printf("  damage reports that left a window black (not yet its frame): %d\n",
                        Watcher.BlackReports);
        }
    }
    Summary.Add("startup_vs_bare_qt", Ratio(X11, X11.Seconds, 1), {{TBound::AtMost, 1.2}});
    Summary.Add("rss_vs_bare_qt", Ratio(X11, X11.Kilobytes, 1), {{TBound::AtMost, 1.15}});
    Summary.Add("startup_vs_qt_peer", Ratio(X11, X11.Seconds, 2), {{TBound::AtMost, 1.0}});
    Summary.Add("rss_vs_qt_peer", Ratio(X11, X11.Kilobytes, 2), {{TBound::AtMost, 1.0}});

    if (!OnWayland)
        return 0;
    std::printf("Wayland, headless sway 3840 x 2160:\n");
    TStarts Wayland;
    {
        // The empty window floats at its own size, as the other two do by their caption.
        TSway Sway({.Xwayland = false, .Config = {"for_window [app_id=\"^bare_qt$\"] floating enable"}});
        if (!Sway.WaylandDisplay().empty()) {
            TWaylandWatcher Watcher(Sway, QtOnWayland(Sway, RuntimeDir));
            Wayland =
                StartInTurn(Programs, [&](const std::string& Program) { return Watcher.Start(Program); });
        } else {
            std::printf("  sway did not start:\n%s\n", Sway.Log().c_str());
        }
    }
    Summary.Add("wl_startup_vs_bare_qt", Ratio(Wayland, Wayland.Seconds, 1));
    Summary.Add("wl_rss_vs_bare_qt", Ratio(Wayland, Wayland.Kilobytes, 1));
    Summary.Add("wl_startup_vs_qt_peer", Ratio(Wayland, Wayland.Seconds, 2), {{TBound::AtMost, 0.8}});
    Summary.Add("wl_rss_vs_qt_peer", Ratio(Wayland, Wayland.Kilobytes, 2), {{TBound::AtMost, 0.5}});
    return 0;
}
