// Start-up and memory of the real program beside two Qt programs built the same way: an empty Qt window
// of the same size, and the plain Qt peer (bench/qt_peer.cpp), the same window with its spin box and
// curve written the plain Qt way. From starting the process to its first frame on the screen, seen from
// outside through XDamage, and the resident memory once it stands. The three start in turn, several
// times; medians are compared.

#include "CommandLine.h"
#include "Summary.h"
#include "XClient.h"
#include "XSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <xcb/damage.h>

namespace {

constexpr int Rounds = 15;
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

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    constexpr int Count = 3;
    const std::string Programs[Count] = {Argument(argc, argv, "--program"), Argument(argc, argv, "--bare"),
                                         Argument(argc, argv, "--peer")};
    const char* Names[Count] = {"closed-curve", "bare Qt", "Qt peer"};
    TSummary Summary(Argument(argc, argv, "--summary"));

    TXvfb Server(3840, 2160);
    const auto Environment = QtOnDisplay(Server.Display(), Argument(argc, argv, "--runtime-dir"));
    std::vector<double> Seconds[Count], Kilobytes[Count];
    int BlackReports = 0;
    bool Ok = !Server.Display().empty();
    if (Ok) {
        TWatcher Watcher(Server.Display());
        Ok = Watcher.Ok();
        // A first start of each, not counted, so that neither pays alone for a cold file cache.
        for (int P = 0; P < Count && Ok; ++P)
            Ok = Watcher.Start(Programs[P], Environment).Ok;
        for (int Round = 0; Round < Rounds && Ok; ++Round) {
            for (int Turn = 0; Turn < Count && Ok; ++Turn) {
                const int P = (Turn + Round) % Count;
                const TStart Start = Watcher.Start(Programs[P], Environment);
                Ok = Start.Ok;
                Seconds[P].push_back(Start.Seconds);
                Kilobytes[P].push_back(double(Start.ResidentKilobytes));
            }
        }
        BlackReports = Watcher.BlackReports;
    }
    if (!Ok)
        std::printf("a start did not reach its first frame\n");
    std::printf("  damage reports that left a window black (not yet its frame): %d\n", BlackReports);
    for (int P = 0; P < Count && Ok; ++P)
        std::printf("  %-12s first frame after %.1f ms (median of %d; fastest %.1f, slowest %.1f), resident "
                    "%.0f kB\n",
                    Names[P], Median(Seconds[P]) * 1e3, Rounds, Percentile(Seconds[P], 0) * 1e3,
                    Percentile(Seconds[P], 1) * 1e3, Median(Kilobytes[P]));
    Summary.Add("startup_vs_bare_qt", Ok ? Median(Seconds[0]) / Median(Seconds[1]) : NAN,
                {{TBound::AtMost, 1.2}});
    Summary.Add("rss_vs_bare_qt", Ok ? Median(Kilobytes[0]) / Median(Kilobytes[1]) : NAN,
                {{TBound::AtMost, 1.15}});
    Summary.Add("startup_vs_qt_peer", Ok ? Median(Seconds[0]) / Median(Seconds[2]) : NAN,
                {{TBound::AtMost, 1.0}});
    Summary.Add("rss_vs_qt_peer", Ok ? Median(Kilobytes[0]) / Median(Kilobytes[2]) : NAN,
                {{TBound::AtMost, 1.0}});
    return 0;
}
