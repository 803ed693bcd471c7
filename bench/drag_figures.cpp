// Dragging in the real program, watched from outside: the program in its own Xvfb with a 3840 x 2160
// screen, a point held through XTest and moved at a steady 1000 moves a second; a second X client polls
// the screen until each move's handle shows, a third counts the program's frames through XDamage. The
// window at its own size and grown to fill the screen take turns, so that the two sizes see the same
// machine.

#include "CommandLine.h"
#include "DragPath.h"
#include "Summary.h"
#include "XClient.h"
#include "XSession.h"
#include "curve/CurvePoints.h"
#include "tests/Picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <thread>
#include <xcb/damage.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

namespace {

using XClient::TConnection;
using XClient::TPicture;
using XClient::TRectangle;

constexpr int ScreenWidth = 3840;
constexpr int ScreenHeight = 2160;
// Where the main window puts the panel.
using Picture::PanelLeft;
using Picture::PanelTop;

constexpr double MovesPerSecond = 1000;
constexpr int MovesPerRound = 1000;
constexpr int RoundsPerSize = 5;
constexpr int FloodMoves = 3000;
constexpr double ShowTimeout = 3.0;
// How far from the panel's edges the spread drag leaves the other points.
constexpr int SpreadMargin = 60;

static_assert(FloodMoves < TPath::Count && MovesPerRound < TPath::Count);

// The row of the screen through a path row's handle centres, wide enough for a whole handle at either end.
TRectangle RowSpan(TPixel PanelOrigin, int Row)
{
    return {PanelOrigin.X + TPath::Left - HandleReach - 2, PanelOrigin.Y + TPath::At(Row * TPath::Length).Y,
            TPath::Length + 2 * HandleReach + 4, 1};
}

// The path index whose handle a row's pixels show, or -1.
int HandleInRow(const TPicture& RowPixels, TPixel PanelOrigin, int Row)
{
    const TRectangle Span = RowSpan(PanelOrigin, Row);
    if (RowPixels.Pixels.empty())
        return -1;
    int First = -1, Last = -1;
    for (int X = 0; X < Span.Width; ++X) {
        if (RowPixels.At(X, 0) != 0)
            continue;
        if (First < 0)
            First = X;
        Last = X;
    }
    if (First < 0 || Last - First != 2 * HandleReach)
        return -1;
    const int Centre = Span.X + First + HandleReach - PanelOrigin.X;
    return Row * TPath::Length + (Centre - TPath::Left);
}

// Where the handle shows among the given rows, all asked for before any answer is awaited.
int HandleAmongRows(TConnection& X, TPixel PanelOrigin, int FirstRow, int LastRow)
{
    std::vector<xcb_get_image_cookie_t> Asked;
    for (int Row = FirstRow; Row <= LastRow; ++Row)
        Asked.push_back(X.AskForPicture(RowSpan(PanelOrigin, Row)));
    int Found = -1;
    for (int Row = FirstRow; Row <= LastRow; ++Row) {
        const TPicture RowPixels = X.Picture(Asked[size_t(Row - FirstRow)], RowSpan(PanelOrigin, Row));
        Found = std::max(Found, HandleInRow(RowPixels, PanelOrigin, Row));
    }
    return Found;
}

int HandleOnPath(TConnection& X, TPixel PanelOrigin)
{
    return HandleAmongRows(X, PanelOrigin, 0, TPath::Rows - 1);
}

struct TShown
{
    double Time;
    int Index;
};

// The second client: while a sent move has not shown yet, it reads the rows where the handle can be
// and notes when each new position first shows.
class TPoller
{
public:
    TPoller(const std::string& Display, TPixel PanelOrigin) : FX(Display), FOrigin(PanelOrigin)
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TPoller() { Stop(); }

    void Sent(int Index)
    {
        FSent.store(Index, std::memory_order_release);
        FSent.notify_one();
    }
    int Shown() const { return FShownIndex.load(std::memory_order_acquire); }
    void Stop()
    {
        FStop = true;
        FSent.store(-1, std::memory_order_release);
        FSent.notify_one();
        if (FThread.joinable())
            FThread.join();
    }
    // After Stop.
    const std::vector<TShown>& Shows() const { return FShows; }
    long Polls() const { return FPolls; }

private:
    void Run()
    {
        while (!FStop) {
            const int Shown = FShownIndex.load(std::memory_order_relaxed);
            // Asleep while every sent move has shown: on a machine of two cores a spinning watcher would
            // take a core from the program or the server.
            if (const int Sent = FSent.load(std::memory_order_acquire); Sent <= Shown) {
                if (Sent >= 0)
                    FSent.wait(Sent, std::memory_order_acquire);
                continue;
            }
            const int Row = TPath::Row(Shown);
            int Found = HandleAmongRows(FX, FOrigin, Row, std::min(Row + 1, TPath::Rows - 1));
            if (Found < 0)
                Found = HandleOnPath(FX, FOrigin);
            const double Time = MonotonicNow();
            ++FPolls;
            if (Found > Shown) {
                FShows.push_back({Time, Found});
                FShownIndex.store(Found, std::memory_order_release);
            }
        }
    }

    TConnection FX;
    TPixel FOrigin;
    std::atomic<int> FSent{0};
    std::atomic<int> FShownIndex{0};
    std::atomic<bool> FStop{false};
    std::vector<TShown> FShows;
    long FPolls = 0;
    std::thread FThread;
};

// The third client: the time of every frame the program puts on its window.
class TFrameCounter
{
public:
    TFrameCounter(const std::string& Display, xcb_window_t Window) : FX(Display)
    {
        xcb_connection_t* C = FX.Connection();
        free(xcb_damage_query_version_reply(C, xcb_damage_query_version(C, 1, 1), nullptr));
        FDamage = xcb_generate_id(C);
        xcb_damage_create(C, FDamage, Window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(C);
        const xcb_query_extension_reply_t* Damage = xcb_get_extension_data(C, &xcb_damage_id);
        FNotify = Damage && Damage->present ? Damage->first_event + XCB_DAMAGE_NOTIFY : -1;
        FThread = std::thread([this] { Run(); });
    }
    ~TFrameCounter() { Stop(); }

    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    bool Works() const { return FNotify >= 0; }
    // After Stop.
    const std::vector<double>& Frames() const { return FFrames; }

private:
    void Run()
    {
        xcb_connection_t* C = FX.Connection();
        pollfd Wait{xcb_get_file_descriptor(C), POLLIN, 0};
        while (!FStop) {
            while (xcb_generic_event_t* Event = xcb_poll_for_event(C)) {
                if ((Event->response_type & 0x7F) == FNotify) {
                    FFrames.push_back(MonotonicNow());
                    // Empty again, so that the next frame reports itself.
                    xcb_damage_subtract(C, FDamage, XCB_NONE, XCB_NONE);
                    xcb_flush(C);
                }
                free(Event);
            }
            poll(&Wait, 1, 5);
        }
    }

    TConnection FX;
    xcb_damage_damage_t FDamage = 0;
    int FNotify = -1;
    std::atomic<bool> FStop{false};
    std::vector<double> FFrames;
    std::thread FThread;
};

struct TRound
{
    bool Ok = false;
    std::vector<double> Lags; // seconds, one a sent move
    int Sent = 0;
    int Frames = 0;
    int PositionsSeen = 0;
    long Polls = 0;
    double SendSeconds = 0;
    double LongestGap = 0;
    double LongestWrite = 0;
    int SlowWrites = 0;
};

// A size's figures are the medians over its rounds of each round's own: a round that the machine spoiled
// moves them little.
struct TSizeFigures
{
    std::string Name;
    std::vector<double> PaintedPerSent, LagP50, LagP99; // one a round
    bool Ok = true;

    void Add(const TRound& Round)
    {
        Ok = Ok && Round.Ok && Round.Frames >= 0;
        PaintedPerSent.push_back(Round.Sent ? double(Round.Frames) / Round.Sent : NAN);
        LagP50.push_back(Percentile(Round.Lags, 0.5) * 1e3);
        LagP99.push_back(Percentile(Round.Lags, 0.99) * 1e3);
    }
    double Figure(const std::vector<double>& PerRound) const { return Ok ? Median(PerRound) : NAN; }
};

class TDrag
{
public:
    TDrag(const std::string& Display, xcb_window_t Window) : FDisplay(Display), FX(Display), FWindow(Window)
    {
        xcb_connection_t* C = FX.Connection();
        free(xcb_test_get_version_reply(C, xcb_test_get_version(C, 2, 2), nullptr));
        // Xvfb draws the pointer into the screen's pixels: hidden, it neither damages the window nor
        // hides part of a handle.
        free(xcb_xfixes_query_version_reply(C, xcb_xfixes_query_version(C, 4, 0), nullptr));
        xcb_xfixes_hide_cursor(C, FX.Root());
        xcb_flush(C);
    }

    TRectangle Geometry() { return FX.Geometry(FWindow); }

    // Moves and sizes the window, and waits until the program has painted it at its new size.
    bool Place(TRectangle Place)
    {
        FX.Configure(FWindow, Place);
        FX.Flush();
        const double Until = MonotonicNow() + ShowTimeout;
        while (MonotonicNow() < Until) {
            const TRectangle G = Geometry();
            if (G == Place) {
                // The form's face beside the panel's bottom right corner: neither the root's black nor the
                // white of a panel that was larger.
                const std::vector<uint32_t> Corner =
                    FX.Capture({G.X + G.Width - 3, G.Y + G.Height - 3, 1, 1}).Pixels;
                if (!Corner.empty() && Corner[0] != 0 && Corner[0] != 0xFFFFFF) {
                    SleepSeconds(0.2);
                    return true;
                }
            }
            SleepSeconds(0.005);
        }
        return false;
    }

    TRound Steady(int Moves) { return Drive(Moves, true); }

    // The points other than the held one pressed on where they start and dragged, a step at a time, to
    // the panel's far corners, so that the curve spans the whole window.
    bool Spread()
    {
        const TRectangle G = Geometry();
        const int Right = G.Width - Picture::WindowWiderThanPanel - SpreadMargin;
        const int Bottom = G.Height - Picture::WindowTallerThanPanel - SpreadMargin;
        const TPixel Corners[] = {{Right, SpreadMargin}, {Right, Bottom}, {SpreadMargin, Bottom}};
        const TPixel Origin = PanelOrigin();
        for (int I = 1; I < CurvePointCount; ++I) {
            const TPixel From{CurveStartPoints[I].X, CurveStartPoints[I].Y}, To = Corners[I - 1];
            Fake(XCB_MOTION_NOTIFY, 0, OnScreen(Origin, From));
            Fake(XCB_BUTTON_PRESS, 1, OnScreen(Origin, From));
            constexpr int Steps = 50;
            for (int Step = 1; Step <= Steps; ++Step) {
                const TPixel At{From.X + (To.X - From.X) * Step / Steps,
                                From.Y + (To.Y - From.Y) * Step / Steps};
                Fake(XCB_MOTION_NOTIFY, 0, OnScreen(Origin, At));
                FX.Flush();
                SleepSeconds(0.002);
            }
            Fake(XCB_BUTTON_RELEASE, 1, OnScreen(Origin, To));
            FX.Flush();
            SleepSeconds(0.1);
            const std::vector<uint32_t> Handle = FX.Capture({Origin.X + To.X, Origin.Y + To.Y, 1, 1}).Pixels;
            if (Handle.empty() || Handle[0] != 0) {
                std::printf("    point %d did not follow the pointer to (%d, %d)\n", I + 1, To.X, To.Y);
                return false;
            }
        }
        return true;
    }

    // As many moves as XTest takes, then: does the screen end with the handle where the pointer was let go?
    bool Flood(int Moves)
    {
        const TRound Round = Drive(Moves, false);
        std::printf("    flood: %d moves sent in %.1f ms; ", Moves, Round.SendSeconds * 1e3);
        if (!Round.Ok) {
            std::printf("the handle did not show at the last move\n");
            return false;
        }
        const XClient::TPointer Pointer = FX.QueryPointer();
        const TPixel Origin = PanelOrigin();
        const int Shown = HandleOnPath(FX, Origin);
        const TPixel Held =
            Pointer.X >= 0 ? TPixel{Pointer.X - Origin.X, Pointer.Y - Origin.Y} : TPixel{-1, -1};
        const bool Painted = Shown >= 0 && TPath::At(Shown) == Held;
        std::printf("pointer at (%d, %d), handle shown at path index %d of %d\n", Held.X, Held.Y, Shown,
                    Moves);
        return Painted;
    }

private:
    TPixel PanelOrigin()
    {
        const TRectangle G = Geometry();
        return {G.X + PanelLeft, G.Y + PanelTop};
    }

    void Fake(uint8_t Type, uint8_t Detail, TPixel At) { FX.FakeInput(Type, Detail, At.X, At.Y); }

    static TPixel OnScreen(TPixel Origin, TPixel PanelPixel)
    {
        return {Origin.X + PanelPixel.X, Origin.Y + PanelPixel.Y};
    }

    bool WaitForHandleAt(int Index, TPixel Origin)
    {
        const double Until = MonotonicNow() + ShowTimeout;
        while (MonotonicNow() < Until) {
            if (HandleOnPath(FX, Origin) == Index)
                return true;
            SleepSeconds(0.002);
        }
        return false;
    }

    // Every move sent at once, watched only once they are all sent; ok when the last one shows.
    TRound Flooded(int Moves, TPixel Origin)
    {
        TRound Round;
        const double Start = MonotonicNow();
        for (int I = 1; I <= Moves; ++I)
            Fake(XCB_MOTION_NOTIFY, 0, OnScreen(Origin, TPath::At(I)));
        FX.Flush();
        Round.SendSeconds = MonotonicNow() - Start;
        Round.Sent = Moves;
        Round.Ok = WaitForHandleAt(Moves, Origin);
        SleepSeconds(0.3);
        Release(Origin, TPath::At(Moves));
        return Round;
    }

    // Presses on the held handle, brings it to the path's start, then sends the moves: paced at the
    // steady rate, or all at once.
    TRound Drive(int Moves, bool Paced)
    {
        TRound Round;
        const TPixel Origin = PanelOrigin();
        Fake(XCB_MOTION_NOTIFY, 0, OnScreen(Origin, FHeld));
        Fake(XCB_BUTTON_PRESS, 1, OnScreen(Origin, FHeld));
        Fake(XCB_MOTION_NOTIFY, 0, OnScreen(Origin, TPath::At(0)));
        FX.Flush();
        if (!WaitForHandleAt(0, Origin)) {
            std::printf("    the held handle did not follow the pointer to the path's start\n");
            Release(Origin, TPath::At(0));
            return Round;
        }
        SleepSeconds(0.1);

        if (!Paced)
            return Flooded(Moves, Origin);
        TFrameCounter Frames(FDisplay, FWindow);
        TPoller Poller(FDisplay, Origin);
        std::vector<double> SentAt(size_t(Moves) + 1);
        const double Start = MonotonicNow();
        timespec Deadline;
        clock_gettime(CLOCK_MONOTONIC, &Deadline);
        for (int I = 1; I <= Moves; ++I) {
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Deadline, nullptr);
            Deadline.tv_nsec += long(1e9 / MovesPerSecond);
            if (Deadline.tv_nsec >= 1000000000L)
                Deadline.tv_nsec -= 1000000000L, ++Deadline.tv_sec;
            SentAt[size_t(I)] = MonotonicNow();
            Fake(XCB_MOTION_NOTIFY, 0, OnScreen(Origin, TPath::At(I)));
            FX.Flush();
            // The driver's own health: a write that takes long would show as the program's lag.
            const double Write = MonotonicNow() - SentAt[size_t(I)];
            Round.LongestWrite = std::max(Round.LongestWrite, Write);
            Round.SlowWrites += Write > 0.001;
            Poller.Sent(I);
            if (I > 1)
                Round.LongestGap = std::max(Round.LongestGap, SentAt[size_t(I)] - SentAt[size_t(I) - 1]);
        }
        Round.SendSeconds = MonotonicNow() - Start;
        const double Until = MonotonicNow() + ShowTimeout;
        while (Poller.Shown() < Moves && MonotonicNow() < Until)
            SleepSeconds(0.001);
        Round.Ok = Poller.Shown() == Moves;
        // Frames still on their way count as late, not as lost.
        SleepSeconds(0.3);
        Poller.Stop();
        Frames.Stop();
        Release(Origin, TPath::At(Moves));

        Round.Sent = Moves;
        Round.Polls = Poller.Polls();
        Round.PositionsSeen = int(Poller.Shows().size());
        Round.Frames = int(std::count_if(Frames.Frames().begin(), Frames.Frames().end(),
                                         [&](double T) { return T >= SentAt[1]; }));
        if (!Frames.Works())
            Round.Frames = -1;
        const std::vector<TShown>& Shows = Poller.Shows();
        auto Show = Shows.begin();
        for (int I = 1; I <= Moves && Round.Ok; ++I) {
            while (Show != Shows.end() && Show->Index < I)
                ++Show;
            Round.Lags.push_back(std::max(0.0, Show->Time - SentAt[size_t(I)]));
        }
        return Round;
    }

    void Release(TPixel Origin, TPixel At)
    {
        Fake(XCB_BUTTON_RELEASE, 1, OnScreen(Origin, At));
        FX.Flush();
        FHeld = At;
        SleepSeconds(0.05);
    }

    std::string FDisplay;
    TConnection FX;
    xcb_window_t FWindow;
    TPixel FHeld = HeldPointStart;
};

// What the machine allows: how quickly the server answers a request that asks nothing of it, and how
// often a thread that only reads the clock loses its processor for a millisecond or more. On a busy
// machine the drag figures can only be as good as these, so the log shows them beside the figures.
void ReportMachine(TConnection& X)
{
    std::vector<double> Seconds;
    for (int I = 0; I < 200; ++I) {
        const double Start = MonotonicNow();
        free(xcb_get_input_focus_reply(X.Connection(), xcb_get_input_focus(X.Connection()), nullptr));
        Seconds.push_back(MonotonicNow() - Start);
        SleepSeconds(0.0005);
    }
    const TStalls Stalls = ClockStalls();
    std::printf("  X server round trip: median %.3f ms, p99 %.3f ms; a spinning thread stalled %d times over "
                "1 ms in 1 s, longest %.2f ms\n",
                Median(Seconds) * 1e3, Percentile(Seconds, 0.99) * 1e3, Stalls.Count, Stalls.Longest * 1e3);
}

std::string SizeName(const TRectangle& G)
{
    return std::to_string(G.Width) + "x" + std::to_string(G.Height);
}

void Report(TSummary& Summary, const TSizeFigures& Default, const TSizeFigures& Large, bool FinalPainted)
{
    Summary.Add("drag_painted_per_sent_" + Default.Name, Default.Figure(Default.PaintedPerSent),
                {{TBound::AtLeast, 0.95}});
    Summary.Add("drag_painted_per_sent_" + Large.Name, Large.Figure(Large.PaintedPerSent),
                {{TBound::AtLeast, 0.95}});
    const double DefaultP50 = Default.Figure(Default.LagP50), DefaultP99 = Default.Figure(Default.LagP99);
    Summary.Add("drag_lag_p50_ms_" + Default.Name, DefaultP50, {{TBound::AtMost, 1.5}});
    Summary.Add("drag_lag_p99_ms_" + Default.Name, DefaultP99, {{TBound::AtMost, 3.0}});
    const std::string Relative = "1.5x " + Default.Name;
    Summary.Add("drag_lag_p50_ms_" + Large.Name, Large.Figure(Large.LagP50),
                {{TBound::AtMost, 1.5}, {TBound::AtMost, 1.5 * DefaultP50, Relative}});
    Summary.Add("drag_lag_p99_ms_" + Large.Name, Large.Figure(Large.LagP99),
                {{TBound::AtMost, 3.0}, {TBound::AtMost, 1.5 * DefaultP99, Relative}});
    Summary.Add("drag_final_position_painted", FinalPainted ? 1 : 0, {{TBound::Exactly, 1}});
}

// The spread drag on a screen of its own size: the window as large as the screen, the other three points
// in its far corners, then the steady rounds; for the program and then for the Qt peer.
struct TSpreadFigures
{
    TSizeFigures Ours, Peer, Floor;
};

TSizeFigures SpreadRounds(const std::string& Program, const std::string& RuntimeDir, int Width, int Height,
                          const char* Who)
{
    TSizeFigures Figures;
    Figures.Name = std::to_string(Width) + "x" + std::to_string(Height);
    TXvfb Server(Width, Height);
    if (Server.Display().empty() || Program.empty()) {
        std::printf("  spread %s, %s: %s\n", Figures.Name.c_str(), Who,
                    Program.empty() ? "no program given" : "Xvfb did not start at this size");
        Figures.Ok = false;
        return Figures;
    }
    TProcess Process({Program}, QtOnDisplay(Server.Display(), RuntimeDir));
    TConnection X(Server.Display());
    xcb_window_t Window = 0;
    for (double Until = MonotonicNow() + 20; !Window && MonotonicNow() < Until && Process.Running();
         SleepSeconds(0.02))
        Window = X.FindWindowOf(Process.Pid());
    SleepSeconds(0.5);
    TDrag Drag(Server.Display(), Window);
    if (!Window || !Drag.Place({0, 0, Width, Height}) || !Drag.Spread()) {
        std::printf("  spread %s, %s: the window was not spread over the screen\n", Figures.Name.c_str(),
                    Who);
        Figures.Ok = false;
        return Figures;
    }
    for (int Round = 1; Round <= RoundsPerSize; ++Round) {
        const TRound R = Drag.Steady(MovesPerRound);
        std::printf("  spread %s, %s, round %d: %s; %d sent in %.3f s, %d frames, %d positions seen, lag p50 "
                    "%.2f ms, p99 %.2f ms\n",
                    Figures.Name.c_str(), Who, Round, R.Ok ? "ok" : "FAILED", R.Sent, R.SendSeconds, R.Frames,
                    R.PositionsSeen, Percentile(R.Lags, 0.5) * 1e3, Percentile(R.Lags, 0.99) * 1e3);
        Figures.Add(R);
    }
    return Figures;
}

void ReportSpread(TSummary& Summary, const TSpreadFigures& Spread, double DefaultP50,
                  const std::string& Default)
{
    const std::string Size = Spread.Ours.Name;
    Summary.Add("spread_drag_painted_per_sent_" + Size, Spread.Ours.Figure(Spread.Ours.PaintedPerSent),
                {{TBound::AtLeast, 0.95}});
    Summary.Add("spread_drag_lag_p50_ms_" + Size, Spread.Ours.Figure(Spread.Ours.LagP50),
                {{TBound::AtMost, 1.5}, {TBound::AtMost, 1.5 * DefaultP50, "1.5x " + Default}});
    Summary.Add("spread_drag_lag_p99_ms_" + Size, Spread.Ours.Figure(Spread.Ours.LagP99));
    Summary.Add("spread_peer_drag_painted_per_sent_" + Size, Spread.Peer.Figure(Spread.Peer.PaintedPerSent));
    Summary.Add("spread_peer_drag_lag_p50_ms_" + Size, Spread.Peer.Figure(Spread.Peer.LagP50));
    Summary.Add("spread_peer_drag_lag_p99_ms_" + Size, Spread.Peer.Figure(Spread.Peer.LagP99));
    Summary.Add("spread_floor_drag_painted_per_sent_" + Size,
                Spread.Floor.Figure(Spread.Floor.PaintedPerSent));
    Summary.Add("spread_floor_drag_lag_p50_ms_" + Size, Spread.Floor.Figure(Spread.Floor.LagP50));
    Summary.Add("spread_floor_drag_lag_p99_ms_" + Size, Spread.Floor.Figure(Spread.Floor.LagP99));
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string Program = Argument(argc, argv, "--program");
    const std::string RuntimeDir = Argument(argc, argv, "--runtime-dir");
    const std::string Peer = Argument(argc, argv, "--peer");
    const std::string Floor = Argument(argc, argv, "--floor");
    TSummary Summary(Argument(argc, argv, "--summary"));
    TSizeFigures Default, Large;
    Default.Name = "364x337";
    Large.Name = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight);
    // The sender sleeps to the microsecond, not to the default slack of fifty.
    prctl(PR_SET_TIMERSLACK, 1UL);

    TXvfb Server(ScreenWidth, ScreenHeight);
    if (Server.Display().empty()) {
        std::printf("Xvfb did not start\n");
        Default.Ok = Large.Ok = false;
        Report(Summary, Default, Large, false);
        return 0;
    }
    TProcess Curve({Program}, QtOnDisplay(Server.Display(), RuntimeDir));
    TConnection X(Server.Display());
    xcb_window_t Window = 0;
    for (double Until = MonotonicNow() + 20; !Window && MonotonicNow() < Until && Curve.Running();
         SleepSeconds(0.02))
        Window = X.FindWindowOf(Curve.Pid());
    if (!Window) {
        std::printf("%s showed no window\n", Program.c_str());
        Default.Ok = Large.Ok = false;
        Report(Summary, Default, Large, false);
        return 0;
    }
    SleepSeconds(0.5);

    TDrag Drag(Server.Display(), Window);
    const TRectangle Own = Drag.Geometry();
    if (SizeName(Own) != Default.Name)
        std::printf("note: the window came up at %s\n", SizeName(Own).c_str());
    ReportMachine(X);
    const TRectangle Full{0, 0, ScreenWidth, ScreenHeight};
    for (int Round = 0; Round < 2 * RoundsPerSize; ++Round) {
        TSizeFigures& Figures = Round % 2 ? Large : Default;
        const bool Placed = Drag.Place(Round % 2 ? Full : Own);
        const TRound R = Placed ? Drag.Steady(MovesPerRound) : TRound{};
        const char* Outcome = !Placed ? "not placed" : R.Ok ? "ok" : "FAILED";
        std::printf(
            "  %-9s round %d: %s; %d sent in %.3f s (longest gap %.2f ms; %d writes over 1 ms, longest "
            "%.2f ms), %d frames, %d positions seen in %ld polls, lag p50 %.2f ms, p99 %.2f ms\n",
            Figures.Name.c_str(), Round / 2 + 1, Outcome, R.Sent, R.SendSeconds, R.LongestGap * 1e3,
            R.SlowWrites, R.LongestWrite * 1e3, R.Frames, R.PositionsSeen, R.Polls,
            Percentile(R.Lags, 0.5) * 1e3, Percentile(R.Lags, 0.99) * 1e3);
        Figures.Add(R);
    }
    bool FinalPainted = true;
    for (const TRectangle& Place : {Own, Full}) {
        std::printf("  %s:\n", SizeName(Place).c_str());
        FinalPainted = Drag.Place(Place) && Drag.Flood(FloodMoves) && FinalPainted;
    }
    Report(Summary, Default, Large, FinalPainted);
    const double DefaultP50 = Default.Figure(Default.LagP50);
    for (const auto& [Width, Height] : {std::pair{ScreenWidth, ScreenHeight}, std::pair{7680, 4320}}) {
        const TSpreadFigures Spread{SpreadRounds(Program, RuntimeDir, Width, Height, "closed-curve"),
                                    SpreadRounds(Peer, RuntimeDir, Width, Height, "Qt peer"),
                                    SpreadRounds(Floor, RuntimeDir, Width, Height, "xcb floor")};
        ReportSpread(Summary, Spread, DefaultP50, Default.Name);
    }
    return 0;
}
