// Dragging on native Wayland, watched from outside: a headless sway of the benchmark's own with one
// 3840 x 2160 output, the contestant's window on it, a point held through a virtual pointer and moved one
// pixel at a time at a steady 1000 moves a second for two seconds, and every frame of the output copied
// through screencopy, stamped with the time sway showed it. A move's lag runs from sending it to the
// first frame that shows its position or a later one.
//
// The contestants: the program as a native Wayland client, the plain Qt peer (bench/qt_peer.cpp) beside
// it, the bare wl_shm floor (bench/wl_floor.cpp) where given, and the program through XWayland. The
// resize steps and the spread drag run again on a second sway whose output is 7680 x 4320. Each holds its
// window from start to end, all on one workspace; the one whose turn it is is raised above the others. (Kept
// on a hidden workspace meanwhile, the Qt peer now and then came back unable to take its new size: it drew
// the new size but kept telling sway the old window geometry, which sway centred in the window's place.)
// Rounds go through the sizes (the window's own and filling the output) and the contestants in an order that
// turns every round, at 60 Hz and then, where the headless output takes it, at 240 Hz; each figure is the
// median of its rounds'.

#include "CommandLine.h"
#include "DragPath.h"
#include "Summary.h"
#include "Sway.h"
#include "WaylandScreen.h"
#include "tests/Picture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <linux/input-event-codes.h>
#include <map>
#include <optional>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int OutputWidth = 3840;
constexpr int OutputHeight = 2160;
// The second sway's, for the drag and the resize at the largest size.
constexpr int LargestWidth = 7680;
constexpr int LargestHeight = 4320;
// Where the main window puts the panel.
constexpr int PanelLeft = Picture::PanelOrigin.x();
constexpr int PanelTop = Picture::PanelOrigin.y();

constexpr double MovesPerSecond = 1000;
constexpr int MovesPerRound = 2000;
constexpr int DefaultRounds60 = 3;
constexpr int DefaultRounds240 = 2;
// How long the path's start and the last move may take to show before the round counts as failed.
constexpr double ShowTimeout = 10.0;
constexpr double StartTimeout = 20.0;
constexpr double SettleTimeout = 20.0;

// The program's colours as a frame's pixels read: 0xRRGGBB.
constexpr uint32_t Black = Picture::Black & ~Picture::Opaque;
constexpr uint32_t White = Picture::White & ~Picture::Opaque;
constexpr uint32_t Red = Picture::Red & ~Picture::Opaque;

static_assert(MovesPerRound < TPath::Count);

// The part of the panel the path's handles can cover, with two pixels to spare all round: what each frame
// copies and searches.
constexpr int WatchLeft = TPath::Left - HandleReach - 2;
constexpr int WatchTop = TPath::Top - HandleReach - 2;
constexpr int WatchWidth = TPath::Length - 1 + 2 * (HandleReach + 2) + 1;
constexpr int WatchHeight = TPath::RowStep * (TPath::Rows - 1) + 2 * (HandleReach + 2) + 1;

// What a frame shows of the held handle.
enum : int
{
    NoHandle = -1, // no black on the path's rows
    Unclear = -2,  // black there, but not one whole handle on one path position
};

// The path index of the handle a frame shows; the watched area's top left corner is at (Left, Top) of it.
int HandleShown(const TFrameView& Frame, int Left, int Top)
{
    int Found = NoHandle;
    for (int Row = 0; Row < TPath::Rows; ++Row) {
        const int Y = Top + TPath::Top + TPath::RowStep * Row - WatchTop;
        int First = -1, Last = -1, Count = 0;
        for (int X = 0; X < WatchWidth; ++X)
            if (Frame.Pixel(Left + X, Y) == Black) {
                First = First < 0 ? X : First;
                Last = X;
                ++Count;
            }
        if (Count == 0)
            continue;
        if (Found != NoHandle || Count != HandleSide || Last - First != HandleSide - 1)
            return Unclear;
        // A whole handle: its column through the centre black for exactly eleven pixels.
        const int Centre = Left + First + HandleReach;
        for (int DY = -HandleReach - 1; DY <= HandleReach + 1; ++DY)
            if ((Frame.Pixel(Centre, Y + DY) == Black) != (std::abs(DY) <= HandleReach))
                return Unclear;
        const int Along = First + HandleReach + WatchLeft - TPath::Left;
        if (Along < 0 || Along >= TPath::Length)
            return Unclear;
        Found = Row * TPath::Length + Along;
    }
    return Found;
}

std::vector<std::string> Words(const std::string& Line)
{
    std::istringstream In(Line);
    std::vector<std::string> Result;
    for (std::string Word; In >> Word;)
        Result.push_back(Word);
    return Result;
}

// The pid of the Xwayland serving Display, or -1. The compositor starts it through a double fork: it is
// found by its name and its display argument, not as the compositor's child.
pid_t XwaylandOf(const std::string& Display)
{
    pid_t Found = -1;
    DIR* Proc = opendir("/proc");
    while (Proc && Found < 0 && !Display.empty()) {
        const dirent* Entry = readdir(Proc);
        if (!Entry)
            break;
        const pid_t Pid = pid_t(std::atoi(Entry->d_name));
        if (Pid <= 0)
            continue;
        std::ifstream CommandLine("/proc/" + std::to_string(Pid) + "/cmdline");
        std::string Name, First;
        std::getline(CommandLine, Name, '\0');
        std::getline(CommandLine, First, '\0');
        if (Name.size() >= 8 && Name.compare(Name.size() - 8, 8, "Xwayland") == 0 && First == Display)
            Found = Pid;
    }
    if (Proc)
        closedir(Proc);
    return Found;
}

struct TSize
{
    std::string Name;
    int Width, Height; // the window's client area
    int X, Y;          // where it lies on the output
};

const TSize Sizes[2] = {
    {"364x337", 364, 337, 100, 100},
    {std::to_string(OutputWidth) + "x" + std::to_string(OutputHeight), OutputWidth, OutputHeight, 0, 0}};

// One round of one contestant at one size.
struct TRound
{
    bool Ok = false;
    std::string Failure;
    double LagP50 = NAN, LagP99 = NAN, Final = NAN; // milliseconds
    double Processor = NAN;                         // the contestant's seconds a second of dragging
    double CompositorProcessor = NAN, XwaylandProcessor = NAN;
    int Frames = 0, PositionsShown = 0, UnclearFrames = 0, BackwardFrames = 0, MissedFrames = 0;
    double FrameSpacing = NAN; // median, milliseconds
    double SendSeconds = 0, LongestGap = 0;
    int LateSends = 0;
};

struct TSeries
{
    std::vector<TRound> Rounds;

    bool Ok() const
    {
        return !Rounds.empty() &&
               std::all_of(Rounds.begin(), Rounds.end(), [](const TRound& R) { return R.Ok; });
    }
    double Figure(double TRound::*Member) const
    {
        if (!Ok())
            return NAN;
        std::vector<double> Values;
        for (const TRound& R : Rounds)
            Values.push_back(R.*Member);
        return Median(Values);
    }
};

// Per round, this series over the other; the median of the ratios.
double MedianRatio(const TSeries& Numerator, const TSeries& Denominator, double TRound::*Member)
{
    if (!Numerator.Ok() || !Denominator.Ok() || Numerator.Rounds.size() != Denominator.Rounds.size())
        return NAN;
    std::vector<double> Ratios;
    for (size_t I = 0; I < Numerator.Rounds.size(); ++I)
        Ratios.push_back(Numerator.Rounds[I].*Member / Denominator.Rounds[I].*Member);
    return Median(Ratios);
}

// One contestant's turn of interactive resize steps.
struct TResizeRound
{
    std::vector<double> Steps; // seconds each, from the request to the frame showing it; none if one failed
    bool Dragged = false;      // a press after the steps still dragged the point
    bool Ok() const { return !Steps.empty() && Dragged; }
};

struct TWindowPlace
{
    long ConId = -1;
    std::string Type;
    TArea Client; // on the output
};

class TBench;

class TContestant
{
public:
    TContestant(std::string Name, std::string Prefix, std::vector<std::string> Command, bool X11)
        : Name(std::move(Name)), Prefix(std::move(Prefix)), FCommand(std::move(Command)), FX11(X11)
    {
    }

    const std::string Name;
    const std::string Prefix; // of its summary lines
    bool X11() const { return FX11; }
    const std::vector<std::string>& Command() const { return FCommand; }

    bool Start(TBench& Bench);
    TRound Drag(TBench& Bench, const TSize& Size);
    void Stop() { FProcess.Stop(); }
    // Its Wayland messages go to Path, as libwayland logs them.
    void LogWayland(const std::string& Path) { FLog = Path; }
    // The panel's commits and the frames shown of them in Seconds of moves at this rate.
    std::optional<std::pair<int, int>> CommitBurst(TBench& Bench, double MovesPerSecond, double Seconds);
    // The other three points out to the panel's far corners at Size (or back to where they start).
    bool Spread(TBench& Bench, const TSize& Size, bool Out);
    // Seconds from asking sway for the new size until the window shows it painted, for each step.
    TResizeRound ResizeSteps(TBench& Bench, const TSize& Size, int Steps);

private:
    bool Place(TBench& Bench, const TSize& Size);
    bool Painted(TBench& Bench, const TSize& Size, double Until, double* ShownAt = nullptr);
    void DragPoint(TBench& Bench, TPixel From, TPixel To);
    std::string FLog;
    TPixel PanelOrigin() const { return {FPlace.Client.X + PanelLeft, FPlace.Client.Y + PanelTop}; }

    std::vector<std::string> FCommand;
    bool FX11;
    TProcess FProcess;
    TWindowPlace FPlace;
};

class TBench
{
public:
    TBench(TSway& Sway, TScreenCopy& Screen, TVirtualPointer& Pointer, std::string ClientRuntime,
           bool WholeOutput, int Width = OutputWidth, int Height = OutputHeight)
        : Sway(Sway), Screen(Screen), Pointer(Pointer), Width(Width), Height(Height),
          FClientRuntime(std::move(ClientRuntime)), FWholeOutput(WholeOutput)
    {
    }

    TSway& Sway;
    TScreenCopy& Screen;
    TVirtualPointer& Pointer;
    const int Width, Height; // the output's
    int RefreshHz = 60;

    TEnvironment Environment(bool X11) const
    {
        TEnvironment Result = CurrentEnvironment();
        Result.erase("WAYLAND_DISPLAY");
        Result.erase("DISPLAY");
        Result.erase("QT_QPA_PLATFORM");
        Result["XCURSOR_PATH"] = Sway.CursorPath();
        Result["XCURSOR_THEME"] = TSway::CursorTheme;
        Result["XCURSOR_SIZE"] = "24";
        if (X11) {
            Result["DISPLAY"] = Sway.XDisplay();
            Result["QT_QPA_PLATFORM"] = "xcb";
            // Xwayland takes clients of the compositor's user alone: it runs as that user.
            Result["HOME"] = Sway.Home();
            Result["XDG_RUNTIME_DIR"] = Sway.RuntimeDir();
        } else {
            Result["WAYLAND_DISPLAY"] = Sway.WaylandDisplay();
            Result["QT_QPA_PLATFORM"] = "wayland";
            Result["XDG_RUNTIME_DIR"] = FClientRuntime;
        }
        return Result;
    }

    std::optional<TWindowPlace> Locate(pid_t Pid, long ConId = -1)
    {
        const QJsonDocument Tree =
            QJsonDocument::fromJson(QByteArray::fromStdString(Sway.Ipc(TSway::GetTree)));
        QList<QJsonObject> Pending{Tree.object()};
        while (!Pending.isEmpty()) {
            const QJsonObject Node = Pending.takeLast();
            const QString Type = Node.value("type").toString();
            if (Node.value("pid").toInteger() == Pid &&
                (ConId < 0 || Node.value("id").toInteger() == ConId) &&
                (Type == QLatin1String("con") || Type == QLatin1String("floating_con"))) {
                const QJsonObject Outer = Node.value("rect").toObject();
                const QJsonObject Inner = Node.value("window_rect").toObject();
                TWindowPlace Place;
                Place.ConId = long(Node.value("id").toInteger());
                Place.Type = Node.value("type").toString().toStdString();
                Place.Client = {Outer.value("x").toInt() + Inner.value("x").toInt(),
                                Outer.value("y").toInt() + Inner.value("y").toInt(),
                                Inner.value("width").toInt(), Inner.value("height").toInt()};
                return Place;
            }
            for (const char* Children : {"nodes", "floating_nodes"})
                for (const QJsonValue Child : Node.value(Children).toArray())
                    Pending << Child.toObject();
        }
        return std::nullopt;
    }

    // Copies Area (on the output) and hands the frame to Look, with the area's top left corner in it.
    template <typename TLook> bool Look(const TArea& Area, TLook&& Looker)
    {
        TFrameView Frame;
        if (FWholeOutput) {
            if (!Screen.Capture({0, 0, Width, Height}, Frame))
                return false;
            Looker(Frame, Area.X, Area.Y);
        } else {
            if (!Screen.Capture(Area, Frame))
                return false;
            Looker(Frame, 0, 0);
        }
        return true;
    }

    static TArea Watched(TPixel Panel)
    {
        return {Panel.X + WatchLeft, Panel.Y + WatchTop, WatchWidth, WatchHeight};
    }

    // The handle one frame shows on the path, and the frame's time.
    std::pair<int, double> Shown(TPixel Panel)
    {
        std::pair<int, double> Result{NoHandle, NAN};
        if (!Look(Watched(Panel), [&](const TFrameView& F, int L, int T) {
                Result = {HandleShown(F, L, T), F.Time};
            }))
            return {NoHandle, NAN};
        return Result;
    }

    bool WaitForShown(TPixel Panel, int Index, double Timeout)
    {
        for (const double Until = MonotonicNow() + Timeout; MonotonicNow() < Until;)
            if (Shown(Panel).first == Index)
                return true;
        return false;
    }

    // The median spacing of the output's frames over a few dozen, in milliseconds.
    double FrameSpacing()
    {
        std::vector<double> Times;
        for (int I = 0; I < 40; ++I) {
            TFrameView Frame;
            if (Screen.Capture({0, 0, 1, 1}, Frame))
                Times.push_back(Frame.Time);
        }
        std::vector<double> Spacing;
        for (size_t I = 1; I < Times.size(); ++I)
            Spacing.push_back((Times[I] - Times[I - 1]) * 1e3);
        return Median(Spacing);
    }

    bool WholeOutput() const { return FWholeOutput; }

private:
    std::string FClientRuntime;
    bool FWholeOutput;
};

bool TContestant::Start(TBench& Bench)
{
    std::vector<std::string> Command = FCommand;
    if (FX11)
        Command = AsCompositorUser(Command);
    TEnvironment Environment = Bench.Environment(FX11);
    if (!FLog.empty())
        Environment["WAYLAND_DEBUG"] = "client";
    FProcess = TProcess(Command, Environment, FLog);
    // Sway floats the window by its caption once it has mapped: it is found when floating.
    for (const double Until = MonotonicNow() + StartTimeout; MonotonicNow() < Until; SleepSeconds(0.02)) {
        if (!FProcess.Running())
            break;
        const std::optional<TWindowPlace> Found = Bench.Locate(FProcess.Pid());
        if (Found && Found->Type == "floating_con" && Found->Client.Width > 0) {
            FPlace = *Found;
            break;
        }
    }
    if (FPlace.ConId < 0) {
        std::printf("  %s: no floating window of its own within %.0f s\n", Name.c_str(), StartTimeout);
        return false;
    }
    if (!Place(Bench, Sizes[0]))
        return false;
    // The start picture: four whole handles on the white field, the curve between them, and the window's
    // face around the panel.
    bool Pictured = false;
    std::string Wrong;
    for (const double Until = MonotonicNow() + StartTimeout; !Pictured && MonotonicNow() < Until;) {
        Bench.Look(FPlace.Client, [&](const TFrameView& F, int L, int T) {
            const auto At = [&](int X, int Y) { return F.Pixel(L + PanelLeft + X, T + PanelTop + Y); };
            Wrong.clear();
            for (TPixel Handle : {TPixel{150, 50}, TPixel{250, 150}, TPixel{150, 250}, TPixel{50, 150}})
                for (int D : {-HandleReach, 0, HandleReach})
                    if (At(Handle.X + D, Handle.Y + D) != Black)
                        Wrong += " handle";
            if (At(212, 87) != Red || At(213, 88) != Red)
                Wrong += " curve";
            const int Right = Picture::PanelSize.width() - 1, Bottom = Picture::PanelSize.height() - 1;
            if (At(0, 0) != White || At(Right, Bottom) != White || At(150, 150) != White)
                Wrong += " field";
            const uint32_t Face = F.Pixel(L + 2, T + 2);
            if (Face == White || Face == Black)
                Wrong += " face";
            Pictured = Wrong.empty();
        });
    }
    if (!Pictured) {
        std::printf("  %s: the start picture did not show (wrong:%s)\n", Name.c_str(), Wrong.c_str());
        return false;
    }
    return true;
}

// Raises the window, brings it to Size and waits until it shows a settled picture there.
bool TContestant::Place(TBench& Bench, const TSize& Size)
{
    const std::string Criteria = "[con_id=" + std::to_string(FPlace.ConId) + "] ";
    Bench.Sway.Command(Criteria + "focus");
    Bench.Sway.Command(Criteria + "resize set width " + std::to_string(Size.Width) + " px height " +
                       std::to_string(Size.Height) + " px, move absolute position " + std::to_string(Size.X) +
                       " " + std::to_string(Size.Y));
    const double Until = MonotonicNow() + SettleTimeout;
    bool Placed = false;
    while (!Placed && MonotonicNow() < Until) {
        if (const std::optional<TWindowPlace> Now = Bench.Locate(FProcess.Pid(), FPlace.ConId)) {
            const TArea C = Now->Client;
            Placed = C.X == Size.X && C.Y == Size.Y && C.Width == Size.Width && C.Height == Size.Height;
            if (Placed)
                FPlace = *Now;
        }
        if (!Placed)
            SleepSeconds(0.02);
    }
    if (!Placed) {
        std::printf("  %s: the window did not come to %s at (%d, %d)\n", Name.c_str(), Size.Name.c_str(),
                    Size.X, Size.Y);
        return false;
    }
    const bool Shown = Painted(Bench, Size, Until);
    const TPixel Origin = PanelOrigin();
    int Last = Unclear - 1;
    for (int Same = 0; Shown && Same < 3 && MonotonicNow() < Until; SleepSeconds(0.05)) {
        const int Now = Bench.Shown(Origin).first;
        Same = Now == Last ? Same + 1 : 0;
        Last = Now;
    }
    return Shown;
}

// Painted at its new size: the window's face beside the panel's bottom right corner, the panel's white
// inside it. ShownAt takes the time of the first frame that shows it.
bool TContestant::Painted(TBench& Bench, const TSize& Size, double Until, double* ShownAt)
{
    const TArea Corner{FPlace.Client.X + Size.Width - 12, FPlace.Client.Y + Size.Height - 12, 12, 12};
    bool Shown = false;
    uint32_t Face = 0, Panel = 0;
    while (!Shown && MonotonicNow() < Until)
        Bench.Look(Corner, [&](const TFrameView& F, int L, int T) {
            Face = F.Pixel(L + 9, T + 9), Panel = F.Pixel(L + 12 - 6, T + 12 - 11);
            Shown = Face != White && Face != Black && Panel == White;
            if (Shown && ShownAt)
                *ShownAt = F.Time;
        });
    if (!Shown)
        std::printf("  %s: not painted at %s: the window's face beside the panel's corner %06X, the panel's "
                    "corner %06X\n",
                    Name.c_str(), Size.Name.c_str(), Face, Panel);
    return Shown;
}

// A press on the point at From, a few moves to To, a release: each move handled by sway before the next.
void TContestant::DragPoint(TBench& Bench, TPixel From, TPixel To)
{
    const TPixel Origin = PanelOrigin();
    const auto Move = [&](TPixel P) { Bench.Pointer.MoveTo(Origin.X + P.X, Origin.Y + P.Y); };
    Move(From);
    Bench.Pointer.Sync();
    Bench.Pointer.Button(BTN_LEFT, true);
    Bench.Pointer.Sync();
    SleepSeconds(0.05);
    constexpr int Steps = 20;
    for (int I = 1; I <= Steps; ++I) {
        Move({From.X + (To.X - From.X) * I / Steps, From.Y + (To.Y - From.Y) * I / Steps});
        Bench.Pointer.Sync();
        SleepSeconds(0.005);
    }
    SleepSeconds(0.05);
    Bench.Pointer.Button(BTN_LEFT, false);
    Bench.Pointer.Sync();
    SleepSeconds(0.05);
}

bool TContestant::Spread(TBench& Bench, const TSize& Size, bool Out)
{
    if (!Place(Bench, Size))
        return false;
    const int W = Size.Width - 10, H = Size.Height - 45;
    const TPixel Starts[3] = {{250, 150}, {150, 250}, {50, 150}};
    const TPixel Corners[3] = {{W - 40, 60}, {W - 40, H - 40}, {40, H - 40}};
    for (int I = 0; I < 3; ++I)
        DragPoint(Bench, Out ? Starts[I] : Corners[I], Out ? Corners[I] : Starts[I]);
    return true;
}

// Each step a new size a little smaller than the last, as a hand dragging the window's corner inwards
// asks for; timed only inwards, where the new corner lies on what showed the panel before.
TResizeRound TContestant::ResizeSteps(TBench& Bench, const TSize& Size, int Steps)
{
    TResizeRound Round;
    std::vector<double>& Times = Round.Steps;
    if (!Place(Bench, Size))
        return Round;
    const std::string Criteria = "[con_id=" + std::to_string(FPlace.ConId) + "] ";
    for (int Step = 1; Step <= Steps; ++Step) {
        const TSize To{Size.Name, Size.Width - 8 * Step, Size.Height - 8 * Step, Size.X, Size.Y};
        const double Asked = MonotonicNow();
        Bench.Sway.Command(Criteria + "resize set width " + std::to_string(To.Width) + " px height " +
                           std::to_string(To.Height) + " px, move absolute position " + std::to_string(To.X) +
                           " " + std::to_string(To.Y));
        double Shown = NAN;
        if (!Painted(Bench, To, Asked + SettleTimeout, &Shown)) {
            Times.clear();
            break;
        }
        Times.push_back(Shown - Asked);
        SleepSeconds(0.05);
    }
    // A step the client answers too late leaves sway taking the next press for a move of the window:
    // after the steps, a press on the held point still drags it.
    const TPixel To{HeldPointStart.X + 20, HeldPointStart.Y};
    DragPoint(Bench, HeldPointStart, To);
    const TPixel Origin = PanelOrigin();
    bool Dragged = false;
    for (const double Until = MonotonicNow() + 2; !Dragged && MonotonicNow() < Until;)
        Bench.Look({Origin.X + To.X - HandleReach, Origin.Y + To.Y, 2 * HandleReach + 1, 1},
                   [&](const TFrameView& F, int L, int T) {
                       Dragged = true;
                       for (int X = 0; X <= 2 * HandleReach; ++X)
                           Dragged = Dragged && F.Pixel(L + X, T) == Black;
                   });
    DragPoint(Bench, To, HeldPointStart);
    if (!Dragged)
        std::printf("  %s: after the resize steps a press did not drag the point\n", Name.c_str());
    Round.Dragged = Dragged;
    return Round;
}

std::optional<std::pair<int, int>> TContestant::CommitBurst(TBench& Bench, double MovesPerSecond,
                                                            double Seconds)
{
    if (FLog.empty() || !FProcess.Running() || !Place(Bench, Sizes[0]))
        return std::nullopt;
    const TPixel Origin = PanelOrigin();
    const auto Move = [&](TPixel InPanel) {
        Bench.Pointer.MoveTo(Origin.X + InPanel.X, Origin.Y + InPanel.Y);
    };
    Move(HeldPointStart);
    Bench.Pointer.Sync();
    Bench.Pointer.Button(BTN_LEFT, true);
    Bench.Pointer.Sync();
    SleepSeconds(0.2);
    struct stat Before;
    if (stat(FLog.c_str(), &Before) != 0)
        return std::nullopt;
    const int Moves = int(MovesPerSecond * Seconds);
    timespec Deadline;
    clock_gettime(CLOCK_MONOTONIC, &Deadline);
    for (int I = 1; I <= Moves; ++I) {
        Deadline.tv_nsec += long(1e9 / MovesPerSecond);
        if (Deadline.tv_nsec >= 1000000000L)
            Deadline.tv_nsec -= 1000000000L, ++Deadline.tv_sec;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Deadline, nullptr);
        Move(TPath::At(I % TPath::Count));
    }
    SleepSeconds(0.2);
    struct stat After;
    stat(FLog.c_str(), &After);
    Move(HeldPointStart);
    Bench.Pointer.Button(BTN_LEFT, false);
    SleepSeconds(0.1);

    // The log from its start, so that the panel's surface and its frame callbacks are known; counted only
    // within the burst. Callback ids come again once their callbacks are done.
    std::ifstream Log(FLog);
    std::string Line, Surface;
    std::map<std::string, bool> OursById;
    int Commits = 0, Frames = 0;
    const auto Id = [](const std::string& Text, size_t At) {
        const size_t End = Text.find_first_of(",)", At);
        return Text.substr(At, End - At);
    };
    while (std::getline(Log, Line)) {
        const bool InBurst = Log.tellg() > Before.st_size && Log.tellg() <= After.st_size;
        if (const size_t At = Line.find("get_subsurface(new id wl_subsurface@"); At != std::string::npos) {
            const size_t Own = Line.find("wl_surface@", At);
            if (Own != std::string::npos)
                Surface = Id(Line, Own + 11);
        }
        if (const size_t At = Line.find("new id wl_callback@"); At != std::string::npos)
            OursById[Id(Line, At + 19)] =
                !Surface.empty() && Line.find("-> wl_surface@" + Surface + ".frame(") != std::string::npos;
        if (!InBurst || Surface.empty())
            continue;
        if (Line.find("-> wl_surface@" + Surface + ".commit(") != std::string::npos)
            ++Commits;
        const size_t Done = Line.find(".done(");
        const size_t Callback = Line.find(" wl_callback@");
        if (Done != std::string::npos && Callback < Done && Line.find("-> ") == std::string::npos)
            Frames += OursById[Line.substr(Callback + 13, Done - Callback - 13)];
    }
    return std::make_pair(Commits, Frames);
}

TRound TContestant::Drag(TBench& Bench, const TSize& Size)
{
    TRound Round;
    const auto Fail = [&](const std::string& Why) {
        Round.Failure = Why;
        return Round;
    };
    if (!FProcess.Running())
        return Fail("not running");
    if (!Place(Bench, Size))
        return Fail("not placed");
    const TPixel Origin = PanelOrigin();
    const auto Move = [&](TPixel InPanel) {
        Bench.Pointer.MoveTo(Origin.X + InPanel.X, Origin.Y + InPanel.Y);
    };
    // Every round starts from the start picture: the point is held where it starts, and let go there.
    Move(HeldPointStart);
    Bench.Pointer.Sync();
    Bench.Pointer.Button(BTN_LEFT, true);
    Move(TPath::At(0));
    Bench.Pointer.Sync();
    const auto Release = [&] {
        Move(HeldPointStart);
        Bench.Pointer.Button(BTN_LEFT, false);
        SleepSeconds(0.05);
    };
    if (!Bench.WaitForShown(Origin, 0, ShowTimeout)) {
        Release();
        return Fail("the held handle did not follow the pointer to the path's start");
    }
    SleepSeconds(0.1);

    struct TSeen
    {
        double Time;
        int Index;
    };
    std::vector<TSeen> Seen;
    Seen.reserve(4096);
    std::atomic<int> Latest{0};
    std::atomic<bool> Stop{false};
    std::thread Watcher([&] {
        const TArea Area = TBench::Watched(Origin);
        while (!Stop.load(std::memory_order_acquire)) {
            const bool Copied = Bench.Look(Area, [&](const TFrameView& F, int L, int T) {
                const int Index = HandleShown(F, L, T);
                Seen.push_back({F.Time, Index});
                if (Index > Latest.load(std::memory_order_relaxed))
                    Latest.store(Index, std::memory_order_release);
            });
            // A compositor that fails copies fails them at once: no spinning on it.
            if (!Copied)
                SleepSeconds(0.001);
        }
    });

    const pid_t Compositor = Bench.Sway.Pid();
    const pid_t Xwayland = FX11 ? XwaylandOf(Bench.Sway.XDisplay()) : -1;
    std::vector<double> SentAt(size_t(MovesPerRound) + 1, 0.0);
    const double Processor0 = FProcess.ProcessorSeconds();
    const double Compositor0 = ProcessorSecondsOf(Compositor), Xwayland0 = ProcessorSecondsOf(Xwayland);
    const double Start = MonotonicNow();
    timespec Deadline;
    clock_gettime(CLOCK_MONOTONIC, &Deadline);
    for (int I = 1; I <= MovesPerRound; ++I) {
        Deadline.tv_nsec += long(1e9 / MovesPerSecond);
        if (Deadline.tv_nsec >= 1000000000L)
            Deadline.tv_nsec -= 1000000000L, ++Deadline.tv_sec;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Deadline, nullptr);
        SentAt[size_t(I)] = MonotonicNow();
        Move(TPath::At(I));
        if (I > 1) {
            const double Gap = SentAt[size_t(I)] - SentAt[size_t(I) - 1];
            Round.LongestGap = std::max(Round.LongestGap, Gap);
            Round.LateSends += Gap > 2 / MovesPerSecond;
        }
    }
    const double Sent = MonotonicNow();
    Round.SendSeconds = Sent - SentAt[1];
    while (Latest.load(std::memory_order_acquire) < MovesPerRound && MonotonicNow() < Sent + ShowTimeout)
        SleepSeconds(0.0005);
    const double End = MonotonicNow();
    Round.Processor = (FProcess.ProcessorSeconds() - Processor0) / (End - Start);
    Round.CompositorProcessor = (ProcessorSecondsOf(Compositor) - Compositor0) / (End - Start);
    Round.XwaylandProcessor = (ProcessorSecondsOf(Xwayland) - Xwayland0) / (End - Start);
    SleepSeconds(0.05);
    Stop.store(true, std::memory_order_release);
    Watcher.join();
    Release();

    // What the frames showed: each move's first frame with its position or a later one. A position shown
    // before it was sent, or one never sent, is a wrong picture and fails the round.
    Round.Frames = int(Seen.size());
    std::vector<double> Spacing;
    const double Period = 1e3 / Bench.RefreshHz;
    for (size_t I = 1; I < Seen.size(); ++I) {
        Spacing.push_back((Seen[I].Time - Seen[I - 1].Time) * 1e3);
        Round.MissedFrames += Spacing.back() > 1.5 * Period;
    }
    Round.FrameSpacing = Median(Spacing);
    std::vector<double> Lags;
    int Highest = 0;
    std::string Wrong;
    size_t Frame = 0;
    for (const TSeen& S : Seen) {
        Round.UnclearFrames += S.Index == Unclear;
        if (S.Index < 0)
            continue;
        if (S.Index > MovesPerRound || S.Time < SentAt[size_t(S.Index)])
            Wrong =
                "a frame showed the handle at path index " + std::to_string(S.Index) + " before it was sent";
        Round.BackwardFrames += S.Index < Highest;
        Round.PositionsShown += S.Index > Highest;
        Highest = std::max(Highest, S.Index);
    }
    Highest = 0;
    for (int I = 1; I <= MovesPerRound; ++I) {
        while (Frame < Seen.size() && Highest < I)
            Highest = std::max(Highest, Seen[Frame++].Index);
        if (Highest < I)
            break;
        Lags.push_back((Seen[Frame - 1].Time - SentAt[size_t(I)]) * 1e3);
    }
    if (!Wrong.empty()) {
        Round.Failure = Wrong;
        return Round;
    }
    if (int(Lags.size()) < MovesPerRound) {
        Round.Failure =
            "the last position had not shown " + std::to_string(int(ShowTimeout)) + " s after it was sent";
        return Round;
    }
    Round.LagP50 = Percentile(Lags, 0.5);
    Round.LagP99 = Percentile(Lags, 0.99);
    Round.Final = Lags.back();
    Round.Ok = true;
    return Round;
}

void Print(const std::string& Where, const TContestant& C, int Number, const TRound& R)
{
    std::printf(
        "  %-9s %-25s round %d: %s; %d sent in %.3f s (longest gap %.2f ms, %d late), %d frames (%.2f ms "
        "apart, %d gaps over 1.5 frames), %d positions shown, %d unclear, %d backward; lag p50 %.2f ms, "
        "p99 %.2f ms, final %.2f ms; processor %.3f s/s (sway %.3f",
        Where.c_str(), C.Name.c_str(), Number, R.Ok ? "ok" : ("FAILED: " + R.Failure).c_str(), MovesPerRound,
        R.SendSeconds, R.LongestGap * 1e3, R.LateSends, R.Frames, R.FrameSpacing, R.MissedFrames,
        R.PositionsShown, R.UnclearFrames, R.BackwardFrames, R.LagP50, R.LagP99, R.Final, R.Processor,
        R.CompositorProcessor);
    if (C.X11())
        std::printf(", Xwayland %.3f", R.XwaylandProcessor);
    std::printf(")\n");
}

// At a large size, the program, the peer and the floor (those of them given) take turns at interactive
// resize steps, in an order that turns every round; then each spreads its points and drags.
struct TLargeFigures
{
    std::vector<std::vector<TResizeRound>> Resize; // [contestant][round]
    std::vector<TSeries> Spread;                   // [contestant]
    int RefreshHz = 60;                            // the output's while they ran
};

constexpr int ResizeRounds = 6;
constexpr int StepsPerRound = 6;
constexpr int SpreadRounds = 2;

TLargeFigures LargeRounds(TBench& Bench, const std::vector<TContestant*>& Native, const TSize& Large,
                          bool WithSpread = true)
{
    TLargeFigures F;
    F.RefreshHz = Bench.RefreshHz;
    F.Resize.resize(Native.size());
    F.Spread.resize(Native.size());
    for (int Round = 0; Round < ResizeRounds; ++Round)
        for (size_t Turn = 0; Turn < Native.size(); ++Turn) {
            const size_t C = (Turn + size_t(Round)) % Native.size();
            const TResizeRound Result = Native[C]->ResizeSteps(Bench, Large, StepsPerRound);
            std::printf("  resize steps at %s, %s round %d:", Large.Name.c_str(), Native[C]->Name.c_str(),
                        Round + 1);
            for (double T : Result.Steps)
                std::printf(" %.1f", T * 1e3);
            std::printf(" ms%s\n", Result.Ok() ? "" : " (FAILED)");
            F.Resize[C].push_back(Result);
        }
    for (size_t C = 0; C < Native.size() && WithSpread; ++C) {
        if (!Native[C]->Spread(Bench, Large, true)) {
            std::printf("  %s: the points did not spread\n", Native[C]->Name.c_str());
            F.Spread[C].Rounds.push_back({});
            continue;
        }
        for (int Round = 0; Round < SpreadRounds; ++Round) {
            const TRound Result = Native[C]->Drag(Bench, Large);
            Print("spread " + Large.Name, *Native[C], Round + 1, Result);
            F.Spread[C].Rounds.push_back(Result);
        }
        Native[C]->Spread(Bench, Large, false);
    }
    return F;
}

// A step's figure is the median of all its steps; the ratio, the median of the rounds' own ratios (a
// round's median step over the peer's in the same round), so that a slow spell of the machine, which
// falls on the turns next to each other, weighs on both sides of a ratio.
void AddLargeLines(TSummary& Summary, const std::string& Large, const std::vector<TContestant*>& Native,
                   const TLargeFigures& F, double Frame)
{
    const auto AllOk = [](const std::vector<TResizeRound>& Rounds) {
        return !Rounds.empty() &&
               std::all_of(Rounds.begin(), Rounds.end(), [](const TResizeRound& R) { return R.Ok(); });
    };
    for (size_t C = 0; C < Native.size(); ++C) {
        std::vector<double> Steps;
        for (const TResizeRound& R : F.Resize[C])
            Steps.insert(Steps.end(), R.Steps.begin(), R.Steps.end());
        Summary.Add(Native[C]->Prefix + "resize_step_ms_" + Large,
                    AllOk(F.Resize[C]) ? Median(Steps) * 1e3 : NAN);
    }
    std::vector<double> Ratios;
    for (size_t R = 0; AllOk(F.Resize[0]) && AllOk(F.Resize[1]) && R < F.Resize[0].size(); ++R)
        Ratios.push_back(Median(F.Resize[0][R].Steps) / Median(F.Resize[1][R].Steps));
    Summary.Add("wl_resize_step_vs_peer_" + Large, Ratios.empty() ? NAN : Median(Ratios),
                {{TBound::AtMost, 1.0}});
    for (size_t C = 0; C < Native.size(); ++C) {
        int Dragged = 0;
        for (const TResizeRound& R : F.Resize[C])
            Dragged += R.Dragged;
        // Of the rounds, the share after which a press still dragged the point.
        Summary.Add(Native[C]->Prefix + "resize_then_press_drags_" + Large,
                    F.Resize[C].empty() ? NAN : double(Dragged) / double(F.Resize[C].size()),
                    C == 0 ? TTarget{{TBound::Exactly, 1}} : TTarget{});
    }
    for (size_t C = 0; C < Native.size(); ++C) {
        const std::string& P = Native[C]->Prefix;
        Summary.Add(P + "spread_drag_lag_p50_ms_" + Large, F.Spread[C].Figure(&TRound::LagP50),
                    C == 0 ? TTarget{{TBound::AtMost, Frame + 3, "one frame + 3 ms"}} : TTarget{});
        Summary.Add(P + "spread_drag_frame_ms_" + Large, F.Spread[C].Figure(&TRound::FrameSpacing));
        Summary.Add(P + "spread_drag_sway_cpu_" + Large, F.Spread[C].Figure(&TRound::CompositorProcessor));
    }
    Summary.Add("wl_spread_drag_cpu_vs_peer_" + Large,
                MedianRatio(F.Spread[0], F.Spread[1], &TRound::Processor), {{TBound::AtMost, 0.5}});
    // Where the compositor sets the pace, the program's lag beside the floor's.
    if (Native.size() > 2)
        Summary.Add("wl_spread_drag_lag_vs_floor_" + Large,
                    MedianRatio(F.Spread[0], F.Spread[2], &TRound::LagP50));
}

// How often a thread that only reads the clock loses its processor for a millisecond or more: on a busy
// machine the lag can only be as good as this, so the log shows it beside the figures.
void ReportMachine()
{
    const TStalls Stalls = ClockStalls();
    std::printf("  a spinning thread stalled %d times over 1 ms in 1 s, longest %.2f ms\n", Stalls.Count,
                Stalls.Longest * 1e3);
}

// The output's refresh as sway reports it, in hertz.
double Refresh(TSway& Sway)
{
    const QJsonDocument Outputs =
        QJsonDocument::fromJson(QByteArray::fromStdString(Sway.Ipc(TSway::GetOutputs)));
    for (const QJsonValue Output : Outputs.array())
        return Output.toObject().value("current_mode").toObject().value("refresh").toDouble() / 1e3;
    return NAN;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> Program = Words(Argument(argc, argv, "--program"));
    const std::vector<std::string> Peer = Words(Argument(argc, argv, "--peer"));
    const std::vector<std::string> Floor = Words(Argument(argc, argv, "--floor"));
    const bool Largest = !Flag(argc, argv, "--no-7680x4320");
    const bool OnlyLargest = Flag(argc, argv, "--only-7680x4320");
    TSummary Summary(Argument(argc, argv, "--summary"));
    const std::string Rounds = Argument(argc, argv, "--rounds");
    const std::string OnlySize = Argument(argc, argv, "--only-size");
    const std::string OnlyRate = Argument(argc, argv, "--only-rate");
    const bool WithXwayland = !Flag(argc, argv, "--no-xwayland");
    const bool WholeOutput = Flag(argc, argv, "--capture-whole-output");
    // The resize steps alone, at the first rate: no drags, no commit bursts, no spread drag.
    const bool OnlyResize = Flag(argc, argv, "--only-resize");
    if (Program.empty() || Peer.empty()) {
        std::fprintf(stderr,
                     "usage: wl_drag_figures --program PATH --peer PATH [--floor PATH] [--summary FILE] "
                     "[--rounds N] [--only-size 364x337|3840x2160] [--only-rate 60|240] [--no-xwayland] "
                     "[--no-7680x4320 | --only-7680x4320] [--only-resize] [--capture-whole-output] "
                     "[--runtime-dir DIR]\n");
        return 2;
    }
    // The sender sleeps to the microsecond, not to the default slack of fifty.
    prctl(PR_SET_TIMERSLACK, 1UL);

    std::vector<TContestant> Contestants;
    Contestants.emplace_back("closed-curve", "wl_", Program, false);
    Contestants.emplace_back("qt peer", "wl_peer_", Peer, false);
    if (!Floor.empty())
        Contestants.emplace_back("wl_shm floor", "wl_floor_", Floor, false);
    if (WithXwayland)
        Contestants.emplace_back("closed-curve via XWayland", "xwl_", Program, true);
    std::vector<const TSize*> SizesRun;
    for (const TSize& Size : Sizes)
        if (OnlySize.empty() || OnlySize == Size.Name)
            SizesRun.push_back(&Size);
    std::vector<int> Rates;
    for (int Rate : {60, 240})
        if (OnlyRate.empty() || OnlyRate == std::to_string(Rate))
            Rates.push_back(Rate);

    // Series[rate][contestant][size]
    std::vector<std::vector<std::vector<TSeries>>> Series(
        Rates.size(), std::vector<std::vector<TSeries>>(Contestants.size(), std::vector<TSeries>(2)));
    // A rate the headless output does not take has no lines; one not reached for another failure has.
    std::vector<bool> RateRefused(Rates.size(), false);

    // The panel's commits per frame, and the resize steps and the spread drag at each large size.
    std::vector<std::pair<std::string, double>> CommitsPerFrame;
    std::vector<std::pair<std::string, TLargeFigures>> LargeFigures;
    const bool Extras = OnlySize.empty();
    const size_t NativeCount = Floor.empty() ? 2 : 3;
    const auto NativeOf = [&](std::vector<TContestant>& From) {
        std::vector<TContestant*> Result;
        for (size_t C = 0; C < NativeCount; ++C)
            Result.push_back(&From[C]);
        return Result;
    };

    TSwayOptions Options;
    Options.Width = OutputWidth;
    Options.Height = OutputHeight;
    Options.RefreshHz = Rates.empty() ? 60 : Rates.front();
    Options.Xwayland = WithXwayland;
    if (!OnlyLargest) {
        TSway Sway(Options);
        TScreenCopy Screen;
        TVirtualPointer Pointer;
        bool Ok = !Sway.WaylandDisplay().empty();
        if (!Ok)
            std::printf("sway did not start:\n%s\n", Sway.Log().c_str());
        if (Ok && WithXwayland && Sway.XDisplay().empty()) {
            std::printf("sway named no Xwayland display\n");
            Ok = false;
        }
        if (Ok && !Screen.Connect(Sway.WaylandDisplay())) {
            std::printf("the compositor offers no screencopy\n");
            Ok = false;
        }
        if (Ok && !Pointer.Connect(Sway.WaylandDisplay(), OutputWidth, OutputHeight)) {
            std::printf("the compositor offers no virtual pointer\n");
            Ok = false;
        }
        std::string ClientRuntime = Argument(argc, argv, "--runtime-dir");
        if (ClientRuntime.empty()) {
            ClientRuntime = Sway.WorkDir() + "/client-runtime";
            mkdir(ClientRuntime.c_str(), 0700);
        }
        TBench Bench(Sway, Screen, Pointer, ClientRuntime, WholeOutput);
        if (Ok) {
            ReportMachine();
            std::printf("  frames copied %s\n",
                        WholeOutput ? "whole (the output's 3840 x 2160)" : "as the path's rows only");
        }
        for (TContestant& C : Contestants)
            Ok = Ok && C.Start(Bench);
        // The program once more, telling its Wayland messages: its panel's commits against its frames.
        TContestant Logged("closed-curve, its Wayland log", "wl_", Program, false);
        Logged.LogWayland(Sway.WorkDir() + "/closed-curve-wayland.log");
        Ok = Ok && Logged.Start(Bench);

        for (size_t R = 0; R < Rates.size() && Ok && !(OnlyResize && R > 0); ++R) {
            const int Rate = Rates[R];
            Sway.Command("output HEADLESS-1 mode " + std::to_string(OutputWidth) + "x" +
                         std::to_string(OutputHeight) + "@" + std::to_string(Rate) + "Hz");
            SleepSeconds(0.2);
            const double Reported = Refresh(Sway);
            const double Spacing = Bench.FrameSpacing();
            std::printf("  %d Hz asked: sway reports %.3f Hz; frames come %.2f ms apart (%.1f a second)\n",
                        Rate, Reported, Spacing, 1e3 / Spacing);
            if (std::abs(Reported - Rate) > 0.5 || !(Spacing < 1.5e3 / Rate)) {
                std::printf("  the headless output does not take %d Hz: no figures at that rate\n", Rate);
                RateRefused[R] = true;
                continue;
            }
            Bench.RefreshHz = Rate;
            const int RoundCount = Rounds.empty() ? (Rate == 60 ? DefaultRounds60 : DefaultRounds240)
                                                  : std::atoi(Rounds.c_str());
            for (const double Rate : {1000.0, 8000.0}) {
                if (OnlyResize)
                    break;
                const auto Burst = Logged.CommitBurst(Bench, Rate, 2);
                const double PerFrame =
                    Burst && Burst->second > 0 ? double(Burst->first) / Burst->second : NAN;
                std::printf(
                    "  %d Hz, %.0f moves a second for 2 s: %d panel commits, %d frames shown of them\n",
                    Bench.RefreshHz, Rate, Burst ? Burst->first : -1, Burst ? Burst->second : -1);
                CommitsPerFrame.push_back(
                    {std::to_string(int(Rate)) + "_" + std::to_string(Bench.RefreshHz) + "hz", PerFrame});
            }
            if (Extras && R == 0)
                LargeFigures.emplace_back(Sizes[1].Name,
                                          LargeRounds(Bench, NativeOf(Contestants), Sizes[1], !OnlyResize));
            for (int Round = 0; Round < RoundCount && !OnlyResize; ++Round)
                for (size_t SizeTurn = 0; SizeTurn < SizesRun.size(); ++SizeTurn) {
                    const TSize& Size = *SizesRun[(SizeTurn + size_t(Round)) % SizesRun.size()];
                    const size_t SizeIndex = size_t(&Size - Sizes);
                    for (size_t Turn = 0; Turn < Contestants.size(); ++Turn) {
                        const size_t C = (Turn + size_t(Round)) % Contestants.size();
                        const TRound Result = Contestants[C].Drag(Bench, Size);
                        Print(std::to_string(Rate) + " Hz " + Size.Name, Contestants[C], Round + 1, Result);
                        Series[R][C][SizeIndex].Rounds.push_back(Result);
                    }
                }
        }
        if (Screen.Failures())
            std::printf("  the compositor failed %d frame copies\n", Screen.Failures());
        for (TContestant& C : Contestants)
            C.Stop();
        Logged.Stop();
    }
    // The largest size on a sway of its own, whose output is that size: the program, the peer and the
    // floor alone, at 60 Hz.
    if (Extras && Largest) {
        TSwayOptions LargestOptions = Options;
        LargestOptions.Width = LargestWidth;
        LargestOptions.Height = LargestHeight;
        LargestOptions.RefreshHz = 60;
        LargestOptions.Xwayland = false;
        TSway Sway(LargestOptions);
        TScreenCopy Screen;
        TVirtualPointer Pointer;
        bool Ok = !Sway.WaylandDisplay().empty() && Screen.Connect(Sway.WaylandDisplay()) &&
                  Pointer.Connect(Sway.WaylandDisplay(), LargestWidth, LargestHeight);
        if (!Ok)
            std::printf("sway at %d x %d did not start or lacks screencopy or a virtual pointer:\n%s\n",
                        LargestWidth, LargestHeight, Sway.Log().c_str());
        std::string ClientRuntime = Argument(argc, argv, "--runtime-dir");
        if (ClientRuntime.empty()) {
            ClientRuntime = Sway.WorkDir() + "/client-runtime";
            mkdir(ClientRuntime.c_str(), 0700);
        }
        TBench Bench(Sway, Screen, Pointer, ClientRuntime, WholeOutput, LargestWidth, LargestHeight);
        std::vector<TContestant> Native;
        for (size_t C = 0; C < NativeCount; ++C)
            Native.emplace_back(Contestants[C].Name, Contestants[C].Prefix, Contestants[C].Command(), false);
        for (TContestant& C : Native)
            Ok = Ok && C.Start(Bench);
        const TSize Size{std::to_string(LargestWidth) + "x" + std::to_string(LargestHeight), LargestWidth,
                         LargestHeight, 0, 0};
        if (Ok) {
            std::printf("  %d x %d: frames come %.2f ms apart\n", LargestWidth, LargestHeight,
                        Bench.FrameSpacing());
            LargeFigures.emplace_back(Size.Name, LargeRounds(Bench, NativeOf(Native), Size, !OnlyResize));
        } else
            LargeFigures.emplace_back(Size.Name, TLargeFigures{});
        for (TContestant& C : Native)
            C.Stop();
    }

    // A burst without a figure makes the worst none either.
    double Worst = 0;
    for (const auto& [Name, PerFrame] : CommitsPerFrame) {
        Summary.Add("wl_commits_per_frame_" + Name, PerFrame, {{TBound::AtMost, 1.1}});
        Worst = std::isnan(PerFrame) ? NAN : std::max(Worst, PerFrame);
    }
    if (!CommitsPerFrame.empty())
        Summary.Add("wl_commits_per_frame", Worst, {{TBound::AtMost, 1.1}});
    if (Extras) {
        // A size whose rounds never ran has its lines, not measured.
        if (LargeFigures.empty() || LargeFigures.front().first != Sizes[1].Name)
            LargeFigures.insert(LargeFigures.begin(), {Sizes[1].Name, TLargeFigures{}});
        const std::vector<TContestant*> Native = NativeOf(Contestants);
        for (auto& [Name, Figures] : LargeFigures) {
            Figures.Resize.resize(Native.size());
            Figures.Spread.resize(Native.size());
            AddLargeLines(Summary, Name, Native, Figures, 1e3 / Figures.RefreshHz);
        }
    }

    for (size_t R = 0; R < Rates.size(); ++R) {
        if (RateRefused[R])
            continue;
        const double Frame = 1e3 / Rates[R];
        const std::string Suffix = Rates[R] == 60 ? "" : "_" + std::to_string(Rates[R]) + "hz";
        for (const TSize* Size : SizesRun) {
            const size_t S = size_t(Size - Sizes);
            const std::string Tail = "_" + Size->Name + Suffix;
            const TSeries& Ours = Series[R][0][S];
            const TSeries& Theirs = Series[R][1][S];
            Summary.Add("wl_drag_lag_p50_ms" + Tail, Ours.Figure(&TRound::LagP50),
                        {{TBound::AtMost, Frame + 3, "one frame + 3 ms"}});
            Summary.Add("wl_drag_lag_vs_peer" + Tail, MedianRatio(Ours, Theirs, &TRound::LagP50),
                        {{TBound::AtMost, 1.1}});
            Summary.Add("wl_drag_lag_p99_ms" + Tail, Ours.Figure(&TRound::LagP99),
                        {{TBound::AtMost, 2 * Frame, "two frames"}});
            Summary.Add("wl_drag_final_ms" + Tail, Ours.Figure(&TRound::Final),
                        {{TBound::AtMost, Frame + 5, "one frame + 5 ms"}});
            Summary.Add("wl_drag_cpu_vs_peer" + Tail, MedianRatio(Ours, Theirs, &TRound::Processor),
                        {{TBound::AtMost, 1.0}});
            for (size_t C = 1; C < Contestants.size(); ++C) {
                const TSeries& Other = Series[R][C][S];
                const std::string& P = Contestants[C].Prefix;
                Summary.Add(P + "drag_lag_p50_ms" + Tail, Other.Figure(&TRound::LagP50));
                Summary.Add(P + "drag_lag_p99_ms" + Tail, Other.Figure(&TRound::LagP99));
                Summary.Add(P + "drag_final_ms" + Tail, Other.Figure(&TRound::Final));
            }
        }
    }
    return 0;
}
