// A long random session with the real program, as a restless user and a busy desktop would give it:
// moves, presses of every button, drags during which the window moves, changes size, disappears or
// another client asks for the pointer, the screen changes size, a second pointer presses and moves, or
// a window manager starts or is killed, typing and pasting into the spin box. After each episode, with
// every button up, the program must still answer, the pointer must be free, and every handle must be
// found inside the panel and still follow a drag. Where the X server destroyed the program's window
// (a window manager killed just after it framed it takes it along), the program must end by itself as
// when its window is closed; the soak says so and goes on with the program started again. Every minute
// it notes the program's resident memory and open descriptors.
//
//   soak --program PATH [--seed N] [--seconds S] [--sanitizer] [--screenshots DIR]
//
// SOAK_SEED, SOAK_SECONDS and SOAK_SANITIZER=1 set the same from the environment; the command line
// wins. With --sanitizer any sanitizer report on the program's standard error fails the soak.

#include "../HandleFinder.h"
#include "Program.h"
#include "XSession.h"
#include "tests/Picture.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;
using HandleFinder::TSpot;

// The screen's pixels, 0xRRGGBB.
constexpr uint32_t White = Picture::White & ~Picture::Opaque, Red = Picture::Red & ~Picture::Opaque,
                   Black = Picture::Black & ~Picture::Opaque;
using Picture::PanelLeft;
using Picture::PanelTop;
// The highest button the soak presses. HoldOrLetGo draws from 1 up to it, and LetGoOfEverything
// turns it into a mask of that many low bits, so the list in RandomButton must not go beyond it.
constexpr int LastButton = 9;

// TSoak keeps a reference to these options, not a copy, so they must outlive it; main declares
// them before everything else.
struct TOptions
{
    std::string Program;
    uint64_t Seed = 0;
    // Fractions count, since Run multiplies by 1000 and compares milliseconds. The limit is looked
    // at between episodes, so a session runs on until its last episode and check are done.
    double Seconds = 60;
    bool Sanitizer = false;
    std::string Screenshots;
};

// A check that did not hold. Run lets it through to main, which prints the report, the last
// actions and the program's error output, and ends with status 1.
class TFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The X server destroyed the program's window: a window manager killed just after it framed the window
// takes the window with its frame. The program must end then, as when its window is closed.
class TWindowLost : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

int ElapsedMs(TClock::time_point Since)
{
    // The cast drops the fraction of a millisecond, and an int holds about 24 days of them.
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Since).count());
}

std::string Text(TSpot S)
{
    return "(" + std::to_string(S.X) + ", " + std::to_string(S.Y) + ")";
}

TRectangle PanelOf(const TRectangle& Window)
{
    // The panel in screen coordinates, from the window's. A very small window gives a width or
    // height of zero or less, so callers that draw a random spot from the size must bound it
    // first.
    return {Window.X + PanelLeft, Window.Y + PanelTop, Window.Width - Picture::WindowWiderThanPanel,
            Window.Height - Picture::WindowTallerThanPanel};
}

class TSoak
{
public:
    // The check geometry is worked out once, from the screen's size at the start; Check therefore
    // brings that size back before it uses it. A screen 1280 by 1024 gives 700 by 600, one 640 by
    // 480 gives 560 by 400, and either leaves at least 40 pixels of bare screen on each side.
    TSoak(const TOptions& Options, TXSession& X, TProgram& Program)
        : FOptions(Options), FX(X), FProgram(Program), FRandom(Options.Seed)
    {
        // Large enough for every size the soak gives the window, and wholly on the screen.
        FCheckGeometry = {40, 40, std::min(700, FX.ScreenWidth() - 80),
                          std::min(600, FX.ScreenHeight() - 80)};
        // How long, in milliseconds, the program may take to show its window, answer or end. A
        // program built with a sanitizer runs several times slower, so it gets a minute instead of
        // 20 seconds.
        FPatience = Options.Sanitizer ? 60000 : 20000;
    }

    // Used for the first program and again by StartAgainAfter for each later one, so whatever it
    // does must bear repeating.
    void Start()
    {
        const auto Begin = TClock::now();
        // Looks for the window by its title every 20 ms. Whether the program still runs is asked
        // first, so that an early end is told as such and not as a window that took too long.
        while ((FWindow = FX.FindWindow("AddClosedCurve")) == XCB_NONE) {
            if (!FProgram.Running())
                throw TFailure("the program ended before its window showed: " + FProgram.Ending());
            if (ElapsedMs(Begin) > FPatience)
                throw TFailure("the program's window did not show");
            FX.Pump(20);
        }
        FX.WatchForDestruction(FWindow);
        FGeometry = FX.Geometry(FWindow);
        Log("window " + std::to_string(FWindow) + " shown");
        // The list is empty on the first start alone. The screen modes, the second pointer and the
        // window manager's folder belong to the server or the disk and outlast a restart of the
        // program, so they are made once.
        if (FScreenModes.empty())
            PrepareTheDesktop();
        // Besides testing the fresh program this fills FKnown, from which the drags of the next
        // episode choose their handles.
        Check();
    }

    void Run()
    {
        // Set again here so that the time spent on starting and on the first check does not count
        // towards the session.
        FBegin = TClock::now();
        Sample();
        while (ElapsedMs(FBegin) < FOptions.Seconds * 1000) {
            // Raised before the episode, so a failure names the episode it happened in; episode 0
            // in a report means the first start.
            ++FEpisode;
            // Losing the window can happen during the actions or during the check, so both stand
            // inside the try. A TFailure is not caught here and ends the session.
            try {
                Episode();
                Check();
            } catch (const TWindowLost& Lost) {
                StartAgainAfter(Lost.what());
            }
            // Asked after an episode, so samples lie a minute apart or somewhat more, never less,
            // apart from the last one below.
            if (ElapsedMs(FLastSample) >= SampleEveryMs)
                Sample();
        }
        Sample();
    }

    // The program closed as a window manager closes it, and everything it wrote looked at.
    void Finish()
    {
        // The window manager is dead and waited for before its folder is removed, so nothing still
        // reads or writes there. The error code keeps remove_all from throwing: a leftover folder
        // is no reason to fail the soak.
        StopTheWindowManager();
        std::error_code Ignored;
        if (!FWindowManagerHome.empty())
            std::filesystem::remove_all(FWindowManagerHome, Ignored);
        FX.AskToClose(FWindow);
        const int Status = FProgram.WaitForExit(FPatience);
        // Looked at before the status, because a sanitizer that found something usually changes
        // the exit status too, and its report says more than the number.
        CheckErrorOutput();
        if (Status != 0)
            throw TFailure("closing the window did not end the program with status 0: " + FProgram.Ending());
    }

    // Called after a failure as well as after a pass, so the counts may stop in the middle of an
    // episode.
    void Report(std::FILE* Out) const
    {
        std::fprintf(Out, "soak: the program over time (seconds, episodes, actions, resident kB, open "
                          "descriptors):");
        for (const TSample& S : FSamples)
            std::fprintf(Out, " %d %d %ld %ld %d;", S.Seconds, S.Episode, S.Actions, S.ResidentKb,
                         S.Descriptors);
        std::fprintf(Out,
                     "\nsoak: windows destroyed by the X server, each time the program ended and "
                     "was started again: %d\n",
                     FWindowsLost);
        long Total = 0;
        for (const auto& [Name, Count] : FActions)
            Total += Count;
        // Divided by 1000.0 to keep the tenths: 61234 ms prints as 61.2, where the whole-number
        // division in Sample gives 61.
        std::fprintf(Out, "soak: %d episodes in %.1f s, %ld actions:", FEpisode, ElapsedMs(FBegin) / 1000.0,
                     Total);
        for (const auto& [Name, Count] : FActions)
            std::fprintf(Out, " %s %ld,", Name.c_str(), Count);
        std::fprintf(Out, "\nsoak: during drags: %ld drags,", FDrags);
        for (const auto& [Name, Count] : FDuringDrags)
            std::fprintf(Out, " %s %ld,", Name.c_str(), Count);
        std::fprintf(Out, "\nsoak: grab attempts by another client: %ld granted, %ld refused\n",
                     FGrantedGrabs, FRefusedGrabs);
        // Each passed CheckPointerIsFree adds one grab and two moves, and each DragHandle adds two
        // confined positions, one for each corner it tries.
        std::fprintf(Out,
                     "soak: pointer checks passed: %ld (%ld grabs with every button up, %ld moves out of the "
                     "window, %ld held inside the panel during a drag)\n",
                     FFreeGrabs + FFreeMoves + FConfined, FFreeGrabs, FFreeMoves, FConfined);
        std::fprintf(Out,
                     "soak: handle checks passed: %ld readings of four handles inside the panel, %ld drags "
                     "that the picture followed; partings of handles piled on one spot: %ld\n",
                     FReadings, FFollowed, FParted);
        std::fprintf(Out, "soak: answers: %ld pings, slowest %d ms\n", FPings, FSlowestPing);
    }

    void ReportFailure(std::FILE* Out, const std::string& Why)
    {
        std::fprintf(Out, "soak: FAILED in episode %d: %s\n", FEpisode, Why.c_str());
        // The seed fixes the random draws, not the timing of the server and the program, and the
        // number of episodes depends on how fast they run. A replay asks for the same actions in
        // the same order as long as the program's pictures lead the checks the same way.
        std::fprintf(Out,
                     "soak: reproduce with: SOAK_SEED=%llu SOAK_SECONDS=%g (or --seed %llu --seconds %g)\n",
                     static_cast<unsigned long long>(FOptions.Seed), FOptions.Seconds,
                     static_cast<unsigned long long>(FOptions.Seed), FOptions.Seconds);
        std::fprintf(Out, "soak: the last actions, oldest first:\n");
        for (const std::string& Line : FRecent)
            std::fprintf(Out, "  %s\n", Line.c_str());
        // The picture is the one SettledPanel took last, so it can be older than the failure, as
        // when a drag fails before it ends. It is empty if the program failed before its panel was
        // first read.
        if (!FLastPicture.Pixels.empty() && !FOptions.Screenshots.empty()) {
            const std::string Path = FOptions.Screenshots + "/soak-failure.ppm";
            SavePicture(FLastPicture, Path);
            std::fprintf(Out, "soak: the last picture of the panel is in %s\n", Path.c_str());
        }
    }

private:
    // --- randomness ---

    int Uniform(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }
    bool Chance(double P) { return std::bernoulli_distribution(P)(FRandom); }
    // The list must not be empty, or the range would run from 0 to -1; callers with FKnown test
    // for that. An item listed several times is picked that much more often.
    template <typename T> const T& PickFrom(const std::vector<T>& Items)
    {
        return Items[size_t(Uniform(0, int(Items.size()) - 1))];
    }

    // --- bookkeeping ---

    void Log(const std::string& Line)
    {
        // Keeps the last 40 lines: the 41st pushes out the oldest. AfterAction also takes the
        // newest line as the name of the action that cost the program its window.
        FRecent.push_back(Line);
        if (FRecent.size() > 40)
            FRecent.pop_front();
    }

    // Name is the key of the tallies, so anything that varies belongs in Detail, which goes to the
    // log alone. Call it before AfterAction, so that a failure found there has its action as the
    // last line of the log.
    void Count(const std::string& Name, const std::string& Detail = {})
    {
        ++FActions[Name];
        if (FDragging)
            ++FDuringDrags[Name];
        Log(Name + (Detail.empty() ? "" : " " + Detail) + (FDragging ? " (dragging)" : ""));
    }

    // After every action: the program is still there, and now and then it has caught up.
    void AfterAction()
    {
        // Reads what the server has already sent, without waiting, so that Destroyed is up to
        // date. It must be asked before Running: a program that lost its window ends by itself,
        // and asked the other way round that expected end would count as a failure.
        FX.Pump(0);
        if (FX.Destroyed())
            throw TWindowLost(FRecent.empty() ? "at the start" : FRecent.back());
        if (!FProgram.Running())
            throw TFailure("the program ended: " + FProgram.Ending());
        if (!FX.Ok())
            throw TFailure("the X server went away");
        // Seven times in ten the next action follows at once, otherwise after 1 to 4 ms, so the
        // program gets bursts of input as well as short gaps.
        FX.Pump(Chance(0.7) ? 0 : Uniform(1, 4));
        // A ping after each action would keep the program in step with the soak and hide what
        // happens when input piles up; one in 30 still bounds how far it falls behind. The count
        // runs on from one episode to the next.
        if (++FSinceSync >= 30) {
            FSinceSync = 0;
            Answers("while busy");
        }
    }

    // When goes into the failure's message. A ping that fails because the window was destroyed
    // meanwhile is a lost window, so that case is told apart before the missing answer is called a
    // failure.
    void Answers(const std::string& When)
    {
        const int Ms = FX.Ping(FWindow, FPatience);
        if (Ms < 0 && FX.Destroyed())
            throw TWindowLost(FRecent.empty() ? "at the start" : FRecent.back());
        if (Ms < 0)
            throw TFailure("the program did not answer a ping " + When + " within " +
                           std::to_string(FPatience) + " ms");
        ++FPings;
        FSlowestPing = std::max(FSlowestPing, Ms);
    }

    // A drag adds its press, its release and each of its steps, so this grows faster than the
    // number of turns in Episode.
    long TotalActions() const
    {
        long Total = 0;
        for (const auto& [Name, Count] : FActions)
            Total += Count;
        return Total;
    }

    // Now and then, and at the start and the end: how large the program is, and how many files it holds.
    void Sample()
    {
        // Taken before the measuring, so the next minute starts here. The line is printed and
        // flushed at once, to show progress in a long run and to leave a trace if the soak itself
        // is killed.
        FLastSample = TClock::now();
        const TSample S{ElapsedMs(FBegin) / 1000, FEpisode, TotalActions(), FProgram.ResidentKilobytes(),
                        FProgram.OpenDescriptors()};
        FSamples.push_back(S);
        std::printf("soak: at %d s: %d episodes, %ld actions, resident %ld kB, %d open descriptors\n",
                    S.Seconds, S.Episode, S.Actions, S.ResidentKb, S.Descriptors);
        std::fflush(stdout);
    }

    // The window is gone: the program ends by itself, with status 0, and the soak goes on with a new one.
    void StartAgainAfter(const std::string& LastAction)
    {
        // Brings both sides back to a fresh start: waits for the old program's end, checks how it
        // ended, clears what the soak still holds down, then starts and checks the new one. A
        // failure on the way leaves through Run.
        ++FWindowsLost;
        const std::string What =
            "the window was destroyed by the X server (the last action before: " + LastAction + ")";
        Log(What);
        std::printf("soak: in episode %d %s; the program ", FEpisode, What.c_str());
        const int Status = FProgram.WaitForExit(FPatience);
        std::printf("%s; started again\n", FProgram.Ending().c_str());
        std::fflush(stdout);
        // Tested after the line above is printed and flushed, so the output tells how the program
        // ended even when that ending fails the soak.
        if (Status != 0)
            throw TFailure(
                What + ", and the program did not end as when its window is closed: " + FProgram.Ending());
        CheckErrorOutput();
        StopTheWindowManager();
        // Buttons are held in the server, not in the program, and stay down when it ends. The new
        // window would otherwise get its first moves with a button pressed.
        for (int Button : FHeld)
            FX.ReleaseButton(Button);
        FHeld.clear();
        // The exception may have come out of the middle of Drag, which then never reached the line
        // that clears this.
        FDragging = false;
        FProgram.Restart();
        FWindow = XCB_NONE;
        Start();
    }

    // --- the actions of an episode ---

    void Episode()
    {
        // Check leaves the window at the check geometry, so without this most episodes would begin
        // at that one size.
        if (Chance(0.3))
            ResizeTheWindow();
        const int Actions = Uniform(20, 120);
        for (int I = 0; I < Actions; ++I) {
            // Each bound is the end of a range that starts at the bound before it. Drag takes the
            // rolls 42 to 57, 16 in 100, and a change of the screen's size takes 95 alone, 1 in
            // 100. A drag is one turn here though it makes 2 to 40 steps of its own.
            const int Roll = Uniform(0, 99);
            if (Roll < 28)
                Move();
            else if (Roll < 38)
                Click();
            else if (Roll < 42)
                HoldOrLetGo();
            else if (Roll < 58)
                Drag();
            else if (Roll < 74)
                Key();
            else if (Roll < 80)
                Paste();
            else if (Roll < 83)
                HideAndShow();
            else if (Roll < 88)
                MoveTheWindow();
            else if (Roll < 93)
                ResizeTheWindow();
            else if (Roll < 95)
                TryToGrab();
            else if (Roll < 96)
                ResizeTheScreen();
            else if (Roll < 97)
                SecondPointer();
            else if (Roll < 98)
                WindowManagerComesOrGoes();
            else
                Pause();
        }
    }

    // The size is asked for each time because ResizeTheScreen changes it. The braces matter too:
    // they have X drawn before Y, whereas the arguments of a function call have no fixed order,
    // and the same seed must give the same spot.
    TSpot RandomSpotOnScreen()
    {
        return {Uniform(0, FX.ScreenWidth() - 1), Uniform(0, FX.ScreenHeight() - 1)};
    }

    // Up to 10 pixels beyond each edge, so that the pointer also enters and leaves the window. The
    // window may hang over the screen's edge, so the spot may lie off the screen.
    TSpot RandomSpotOverWindow()
    {
        return {FGeometry.X + Uniform(-10, std::max(FGeometry.Width, 1) + 10),
                FGeometry.Y + Uniform(-10, std::max(FGeometry.Height, 1) + 10)};
    }

    // Remembers the spot asked for, not where the pointer went: the server stops it at the
    // screen's edge, and the program may hold it inside the panel during a drag.
    void MoveTo(TSpot S)
    {
        FX.MovePointer(S.X, S.Y);
        FPointer = S;
    }

    void Move()
    {
        // Of 100 moves about 55 go to the window and its edges, 25 anywhere on the screen, and 20
        // go at most 20 pixels each way from the last spot, as a slow hand would.
        const int Roll = Uniform(0, 99);
        TSpot To = Roll < 55   ? RandomSpotOverWindow()
                   : Roll < 80 ? RandomSpotOnScreen()
                               : TSpot{FPointer.X + Uniform(-20, 20), FPointer.Y + Uniform(-20, 20)};
        MoveTo(To);
        Count("move", Text(To));
        AfterAction();
    }

    // Weighted by repetition: 4 of the 13 entries are the left button and 2 the right one.
    int RandomButton()
    {
        // The left button most, the wheel and the side buttons too.
        static const std::vector<int> Buttons{1, 1, 1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9};
        return PickFrom(Buttons);
    }

    void Click()
    {
        if (Chance(0.6))
            MoveTo(RandomSpotOverWindow());
        const int Button = RandomButton();
        // Two clicks follow each other without a pause, which makes a double click.
        const int Times = Chance(0.15) ? 2 : 1;
        for (int I = 0; I < Times; ++I) {
            FX.PressButton(Button);
            FX.ReleaseButton(Button);
        }
        // The button may have been held by HoldOrLetGo or by a drag; the release above has let go
        // of it then. A left click among the steps of a drag thus ends it early for the program,
        // while Drag goes on with its steps.
        FHeld.erase(Button);
        Count("click", std::to_string(Button) + " x" + std::to_string(Times) + " at " + Text(FPointer));
        AfterAction();
    }

    void HoldOrLetGo()
    {
        // Releases the lowest numbered button that is held, the set being ordered. A press of a
        // button already held changes nothing in the set. What stays held lasts into the following
        // actions, until one of them or the next check releases it.
        if (!FHeld.empty() && Chance(0.6)) {
            const int Button = *FHeld.begin();
            FX.ReleaseButton(Button);
            FHeld.erase(Button);
            Count("release", std::to_string(Button));
        } else {
            const int Button = Uniform(1, LastButton);
            FX.PressButton(Button);
            FHeld.insert(Button);
            Count("press", std::to_string(Button) + " at " + Text(FPointer));
        }
        AfterAction();
    }

    // A left press on or near a handle, steps while it is held, and the release.
    void Drag()
    {
        const TSpot Handle = FKnown.empty() ? TSpot{Uniform(0, 300), Uniform(0, 250)} : PickFrom(FKnown);
        // A spread of 5 gives offsets from -5 to 4 around the handle's centre, one of 9 gives -9
        // to 8. The wider one makes presses that come close to a handle's edge or miss it.
        const int Spread = Chance(0.8) ? 5 : 9;
        const TRectangle Panel = PanelOf(FGeometry);
        const TSpot At{Panel.X + Handle.X + Uniform(-Spread, Spread - 1),
                       Panel.Y + Handle.Y + Uniform(-Spread, Spread - 1)};
        MoveTo(At);
        FX.PressButton(1);
        FHeld.insert(1);
        ++FDrags;
        Count("drag press", Text(At));
        // Set after the press is counted and cleared before the release is, so FDuringDrags holds
        // the steps in between and neither end.
        FDragging = true;
        AfterAction();
        const int Steps = Uniform(2, 40);
        for (int I = 0; I < Steps; ++I) {
            const int Roll = Uniform(0, 99);
            // Worked out anew at each step, since the step before may have moved or resized the
            // window under the held pointer.
            const TRectangle Now = PanelOf(FGeometry);
            if (Roll < 40) {
                // The bound at zero keeps the range in order when the window is tiny: a panel
                // width of -40 would ask for a number from -15 to -25, while with it the range is
                // -15 to 15.
                MoveTo({Now.X + Uniform(-15, std::max(Now.Width, 0) + 15),
                        Now.Y + Uniform(-15, std::max(Now.Height, 0) + 15)});
                Count("move", Text(FPointer));
                AfterAction();
            } else if (Roll < 45) {
                // Far beyond a corner, where points pile up on one another.
                MoveTo({Chance(0.5) ? Now.X - 300 : Now.X + Now.Width + 300,
                        Chance(0.5) ? Now.Y - 300 : Now.Y + Now.Height + 300});
                Count("move beyond a corner", Text(FPointer));
                AfterAction();
            } else if (Roll < 62)
                Move();
            else if (Roll < 71)
                MoveTheWindow();
            else if (Roll < 80)
                ResizeTheWindow();
            else if (Roll < 85)
                TryToGrab();
            else if (Roll < 90)
                Key();
            else if (Roll < 92)
                Click();
            else if (Roll < 94)
                HideAndShow();
            else if (Roll < 96)
                ResizeTheScreen();
            else if (Roll < 97)
                SecondPointer();
            else if (Roll < 98)
                WindowManagerComesOrGoes();
            else
                Pause();
        }
        // A click among the steps may have released the button already; erasing it from the set
        // does nothing then.
        FX.ReleaseButton(1);
        FHeld.erase(1);
        FDragging = false;
        Count("drag release", Text(FPointer));
        // Roughly where the point went, so that later presses find it more often than not.
        const TRectangle Now = PanelOf(FGeometry);
        // A guess that serves until the next check reads the true spots. With a panel 400 wide, a
        // release 300 pixels beyond its right edge is noted at 399, and clamp needs the size above
        // zero for its bounds to be in order. Of several handles known at the same spot, the first
        // alone is changed, because a drag takes one of them.
        if (!FKnown.empty() && Now.Width > 0 && Now.Height > 0)
            for (TSpot& Known : FKnown)
                if (Known == Handle) {
                    Known = {std::clamp(FPointer.X - Now.X, 0, Now.Width - 1),
                             std::clamp(FPointer.Y - Now.Y, 0, Now.Height - 1)};
                    break;
                }
        AfterAction();
    }

    void Tap(TKey Key)
    {
        FX.PressKey(Key);
        FX.ReleaseKey(Key);
    }

    // The modifier is down around the whole tap and up again afterwards, so no later key is
    // changed by it.
    void Chord(TKey Modifier, TKey Key)
    {
        FX.PressKey(Modifier);
        Tap(Key);
        FX.ReleaseKey(Modifier);
    }

    void Key()
    {
        static const std::vector<TKey> Editing{TKey::BackSpace, TKey::Delete, TKey::Left,
                                               TKey::Right,     TKey::Home,   TKey::End};
        static const std::vector<TKey> Others{TKey::Return, TKey::Tab,   TKey::Escape,
                                              TKey::Space,  TKey::Minus, TKey::Period,
                                              TKey::Equal,  TKey::A,     TKey::X};
        static const std::vector<TKey> Commands{TKey::A, TKey::Z, TKey::X, TKey::V};
        const int Roll = Uniform(0, 99);
        std::string What;
        if (Roll < 35) {
            const int Digit = Uniform(0, 9);
            // Relies on Digit0 to Digit9 standing next to each other and in order in TKey.
            Tap(TKey(int(TKey::Digit0) + Digit));
            What = std::to_string(Digit);
        } else if (Roll < 55) {
            const bool Up = Chance(0.5);
            const int Times = Uniform(1, 5);
            for (int I = 0; I < Times; ++I)
                Tap(Up ? TKey::Up : TKey::Down);
            What = std::string(Up ? "Up" : "Down") + " x" + std::to_string(Times);
        } else if (Roll < 72) {
            Tap(PickFrom(Editing));
            What = "editing key";
        } else if (Roll < 84) {
            Tap(PickFrom(Others));
            What = "other key";
        } else if (Roll < 94) {
            // With V this pastes whatever the last Paste put on the clipboard, on top of the
            // pastes counted there.
            Chord(TKey::Control, PickFrom(Commands));
            What = "ctrl chord";
        } else {
            Chord(TKey::Shift, PickFrom(Editing));
            What = "shift chord";
        }
        Count("key", What);
        AfterAction();
    }

    std::string PasteText()
    {
        // Values around the limits of a signed 32-bit number (2147483647 fits, 2147483648 does
        // not), one too large for 64 bits, signs without digits, blanks and line breaks in odd
        // places, and text that starts like a number and goes on otherwise.
        static const std::vector<std::string> Texts{"0",
                                                    "50",
                                                    "120",
                                                    "250",
                                                    "251",
                                                    "300",
                                                    "999",
                                                    "-5",
                                                    "-0",
                                                    "+7",
                                                    "2147483647",
                                                    "2147483648",
                                                    "-2147483648",
                                                    "-2147483649",
                                                    "99999999999999999999",
                                                    "",
                                                    " ",
                                                    " 42",
                                                    "42 ",
                                                    "4 2",
                                                    "1.5",
                                                    "1,5",
                                                    "abc",
                                                    "12abc",
                                                    "0x10",
                                                    "1e3",
                                                    "\xe4\xba\x94\xe5\x8d\x81",
                                                    "\xef\xbc\x95\xef\xbc\x90",
                                                    "4\n2",
                                                    "\t7",
                                                    "-",
                                                    "+",
                                                    "--5"};
        if (Chance(0.7))
            return PickFrom(Texts);
        std::string Random;
        // One random text in ten is 100 to 400 characters long, the others 1 to 12. About six
        // characters in ten are drawn as digits and the rest from printable ASCII, so many texts
        // are nearly numbers.
        const int Length = Chance(0.1) ? Uniform(100, 400) : Uniform(1, 12);
        for (int I = 0; I < Length; ++I)
            Random += Chance(0.6) ? char('0' + Uniform(0, 9)) : char(Uniform(32, 126));
        return Random;
    }

    void Paste()
    {
        const std::string Content = PasteText();
        if (Chance(0.5)) {
            // The selection must be owned before the keys are sent, as the program asks for its
            // text when it handles them. The text is handed over while the soak pumps, which
            // AfterAction does; a soak that stopped pumping would leave the program waiting for
            // it.
            FX.OwnSelection("CLIPBOARD", Content);
            // Ctrl+A selects what the box holds, so that the paste replaces it; the other half of
            // the time the text goes in at the cursor.
            if (Chance(0.5))
                Chord(TKey::Control, TKey::A);
            Chord(TKey::Control, TKey::V);
            Count("paste", "clipboard, " + std::to_string(Content.size()) + " bytes");
        } else {
            // By the X convention the middle button pastes the primary selection where it is
            // pressed. The spot is 13 to 91 pixels from the window's left edge and 8 to 25 from
            // its top, to hit the spin box.
            FX.OwnSelection("PRIMARY", Content);
            MoveTo({FGeometry.X + 11 + Uniform(2, 80), FGeometry.Y + 6 + Uniform(2, 19)});
            FX.PressButton(2);
            FX.ReleaseButton(2);
            FHeld.erase(2);
            Count("paste", "middle button, " + std::to_string(Content.size()) + " bytes");
        }
        AfterAction();
    }

    void HideAndShow()
    {
        // Unmapping takes the keyboard focus away, and the server gives focus to viewable windows
        // alone, so Focus comes after Map. Without it the keys of later actions would not reach
        // the program.
        FX.Unmap(FWindow);
        FX.Pump(Uniform(0, 30));
        FX.Map(FWindow);
        FX.Focus(FWindow);
        Count("hide and show");
        AfterAction();
    }

    void MoveTheWindow()
    {
        // Up to 200 pixels beyond the left edge and 100 beyond the top; on the other sides the
        // corner stays at least 100 pixels inside, at most 1180 on a screen 1280 wide. FGeometry
        // is changed first, as later actions aim by it.
        FGeometry.X = Uniform(-200, FX.ScreenWidth() - 100);
        FGeometry.Y = Uniform(-100, FX.ScreenHeight() - 100);
        FX.MoveWindow(FWindow, FGeometry.X, FGeometry.Y);
        Count("window move", Text({FGeometry.X, FGeometry.Y}));
        AfterAction();
    }

    void ResizeTheWindow()
    {
        // One time in four the window is made tiny, down to a single pixel. The larger sizes go
        // from 150 up to the check size, which needs a screen of at least 230 pixels each way for
        // the range to be in order.
        const bool Small = Chance(0.25);
        FGeometry.Width = Small ? Uniform(1, 150) : Uniform(150, FCheckGeometry.Width);
        FGeometry.Height = Small ? Uniform(1, 150) : Uniform(150, FCheckGeometry.Height);
        FX.ResizeWindow(FWindow, FGeometry.Width, FGeometry.Height);
        Count("window resize", std::to_string(FGeometry.Width) + "x" + std::to_string(FGeometry.Height));
        AfterAction();
    }

    // Another client asks for the pointer, and lets go at once when it got it.
    void TryToGrab()
    {
        // Either answer is right here, since the program may be in the middle of a drag, so it is
        // merely counted. CheckPointerIsFree is where a refusal fails the soak.
        const bool Granted = FX.GrabPointer();
        ++(Granted ? FGrantedGrabs : FRefusedGrabs);
        Count("grab attempt", Granted ? "granted" : "refused");
        AfterAction();
    }

    // The screen's sizes through RandR, as when a monitor's resolution changes: the one it starts with
    // and two smaller ones, which the virtual framebuffer is taught first.
    void PrepareTheDesktop()
    {
        // The size at the start must stay the first entry: Check goes back to it, and the check
        // geometry was made for it.
        FScreenModes = {{FX.ScreenWidth(), FX.ScreenHeight()}};
        for (const XClient::TSize Size : {XClient::TSize{1024, 768}, XClient::TSize{800, 600}}) {
            RequireStarted(XClient::AddScreenMode(Size), "xrandr");
            FScreenModes.push_back(Size);
        }
        RequireStarted(XClient::CreateMaster("soak"), "xinput");
        // That xinput ran does not prove that it made the pointer, so the new one is selected to
        // see that it exists. The core pointer is chosen again right after, or each later move
        // would go to the second one.
        if (!FX.UsePointer("soak pointer"))
            throw TFailure("xinput made no second pointer");
        FX.UsePointer("Virtual core pointer");
        // A writable array because mkdtemp replaces the six X's in place with the name it made.
        char Folder[] = "/tmp/closed-curve-soak-XXXXXX";
        if (!mkdtemp(Folder))
            throw TFailure("no folder for the window manager");
        FWindowManagerHome = Folder;
        // No bindings at all: a press on the desktop opens no menu that would hold the pointer.
        std::ofstream(FWindowManagerHome + "/rc.xml")
            << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n";
    }

    // What the desktop's tools did shows in the server's state afterwards; they must at least start.
    static void RequireStarted(bool Ran, const std::string& Tool)
    {
        if (!Ran)
            throw TFailure("could not run " + Tool);
    }

    void ResizeTheScreen()
    {
        // May draw the size the screen already has. The window keeps its place, so on a smaller
        // screen part or all of it can end up outside.
        const XClient::TSize Mode = FScreenModes[size_t(Uniform(0, int(FScreenModes.size()) - 1))];
        RequireStarted(XClient::UseScreenMode(Mode), "xrandr");
        Count("screen resize", XClient::ModeName(Mode));
        AfterAction();
    }

    // A second user's pointer moves over the window, now and then pressing on or near a handle and moving
    // while it holds it, and lets go.
    void SecondPointer()
    {
        // Moves and presses through FX directly and not through MoveTo, so that FPointer and FHeld
        // keep describing the first pointer. Its press is released within this same action, hence
        // no check has to know of it.
        FX.UsePointer("soak pointer");
        const TRectangle Panel = PanelOf(FGeometry);
        const bool Presses = Chance(0.6);
        const TSpot Handle = FKnown.empty() ? TSpot{Uniform(0, 300), Uniform(0, 250)} : PickFrom(FKnown);
        FX.MovePointer(Panel.X + Handle.X + Uniform(-5, 4), Panel.Y + Handle.Y + Uniform(-5, 4));
        if (Presses)
            FX.PressButton(1);
        for (int I = Uniform(1, 8); I > 0; --I) {
            const TSpot To = Chance(0.3) ? RandomSpotOnScreen() : RandomSpotOverWindow();
            FX.MovePointer(To.X, To.Y);
            FX.Pump(Uniform(0, 5));
        }
        if (Presses)
            FX.ReleaseButton(1);
        // Must come before AfterAction and any return, as the choice of pointer lasts and the
        // other actions count on the first one.
        FX.UsePointer("Virtual core pointer");
        Count("second pointer", Presses ? "pressed" : "moved");
        AfterAction();
    }

    // A switch: kills the window manager if one runs, otherwise starts one.
    void WindowManagerComesOrGoes()
    {
        if (FWindowManager) {
            StopTheWindowManager();
            Count("window manager killed");
        } else {
            // The strings are named so that they live until the spawn; the argument and
            // environment arrays merely point into them.
            const std::string Config = FWindowManagerHome + "/rc.xml", Home = "HOME=" + FWindowManagerHome;
            const char* Arguments[] = {"openbox", "--sm-disable", "--config-file", Config.c_str(), nullptr};
            // The soak's own environment with HOME exchanged for the temporary folder, so that
            // openbox does not use the settings of whoever runs the soak. The old HOME is left out
            // instead of being followed by a second one, and the list ends with a null as the
            // spawn demands.
            std::vector<char*> Environment;
            for (char** E = environ; *E; ++E)
                if (std::strncmp(*E, "HOME=", 5) != 0)
                    Environment.push_back(*E);
            Environment.push_back(const_cast<char*>(Home.c_str()));
            Environment.push_back(nullptr);
            // On an error the process id may hold anything, so it is put back to 0;
            // StopTheWindowManager would otherwise kill some number that is no child of the soak.
            if (posix_spawnp(&FWindowManager, "openbox", nullptr, nullptr, const_cast<char**>(Arguments),
                             Environment.data()) != 0)
                FWindowManager = 0;
            // Time for it to come up and take over the window, 50 to 300 ms, so that the following
            // actions meet it at different stages.
            FX.Pump(Uniform(50, 300));
            Count("window manager started");
        }
        AfterAction();
    }

    void StopTheWindowManager()
    {
        // More than a shortcut: a signal to process 0 would go to the soak's own process group.
        // SIGKILL leaves the window manager no chance to give the windows back in order, which is
        // the case to be tried.
        if (!FWindowManager)
            return;
        ::kill(FWindowManager, SIGKILL);
        // Collects the dead child, and by then it is surely gone. The pump afterwards lets the
        // server's news arrive, such as the end of a window that was inside a frame.
        waitpid(FWindowManager, nullptr, 0);
        FWindowManager = 0;
        FX.Pump(50);
    }

    void Pause()
    {
        FX.Pump(Uniform(1, 40));
        Count("pause");
        AfterAction();
    }

    // --- the checks after an episode ---

    void LetGoOfEverything()
    {
        // Returns the input devices to rest before a check, whatever the episode left down.
        for (int Button : FHeld)
            FX.ReleaseButton(Button);
        FHeld.clear();
        FX.ReleaseKey(TKey::Control);
        FX.ReleaseKey(TKey::Shift);
        // A right click on the spin box opens its menu, which holds the pointer as every menu does
        // until it is dismissed; the same key dismisses any submenu of it, and the spin box ignores it.
        for (int I = 0; I < 3; ++I)
            Tap(TKey::Escape);
        FX.Pump(0);
        // Asks the server and does not trust FHeld, so a button that the bookkeeping missed shows
        // up too. With nine buttons the mask is 512 - 1 = 511, the bits 0 to 8.
        const uint16_t Buttons = FX.QueryPointer().Buttons;
        if (Buttons & ((1 << LastButton) - 1))
            throw TFailure("buttons still held after letting go of them all: mask " +
                           std::to_string(Buttons));
    }

    // First everything that could disturb the reading is put away (window manager, screen size,
    // held buttons, menus), then the window is placed, and then the pointer, the picture and one
    // drag are tested. The steps build on one another: the coordinates of the later ones hold for
    // this place and size of the window.
    void Check()
    {
        // The checks look at the bare screen at its first size.
        if (FWindowManager)
            Log("window manager killed for the check");
        StopTheWindowManager();
        if (!FScreenModes.empty())
            RequireStarted(XClient::UseScreenMode(FScreenModes.front()), "xrandr");
        LetGoOfEverything();
        Log("check");
        FX.Map(FWindow);
        FX.Configure(FWindow, FCheckGeometry);
        FX.Focus(FWindow);
        FGeometry = FCheckGeometry;
        // Waits until the program has caught up with all that was sent, so that the geometry and
        // the grab below are judged after it has handled the episode.
        Answers("after an episode");
        const TRectangle Actual = FX.Geometry(FWindow);
        // With no window manager running nobody else should change the request, so the window must
        // have exactly the place and size given.
        if (Actual.X != FCheckGeometry.X || Actual.Y != FCheckGeometry.Y ||
            Actual.Width != FCheckGeometry.Width || Actual.Height != FCheckGeometry.Height)
            throw TFailure("the window is at " + Text({Actual.X, Actual.Y}) + " sized " +
                           std::to_string(Actual.Width) + "x" + std::to_string(Actual.Height) +
                           " instead of where it was put");
        CheckPointerIsFree("after an episode");

        HandleFinder::TReading Reading = ReadHandles();
        // ReadHandles throws when it has no list of squares, so the list can be used without a
        // test. All handles in sight means that one drag will do; fewer means that some must be
        // parted first.
        if (Reading.Squares->size() == HandleFinder::MaxHandles) {
            FKnown = *Reading.Squares;
            ++FReadings;
            FollowADrag();
        } else {
            PartTheHandles(*Reading.Squares);
        }
        // Comes last, so that reports caused by the check's own drags are seen too.
        CheckErrorOutput();
    }

    // With every button up another client's grab succeeds, and the pointer goes wherever it is sent.
    void CheckPointerIsFree(const std::string& When)
    {
        // The program has read the release by now, and frees the pointer as soon as it handles it.
        const auto Begin = TClock::now();
        // GrabPointer lets go at once when it succeeds, so the test leaves nothing held. The limit
        // is 500 ms and not FPatience because the program has answered a ping before each call.
        while (!FX.GrabPointer()) {
            if (ElapsedMs(Begin) > 500)
                throw TFailure("the pointer is still grabbed " + When +
                               ", with every button up; on the screen:\n" + FX.DescribeWindows());
            FX.Pump(10);
        }
        ++FFreeGrabs;
        // Two opposite corners of the screen, both outside the window, which stands 40 pixels or
        // more from each edge here. A pointer still confined to the window or the panel could
        // reach neither.
        for (TSpot To : {TSpot{0, 0}, TSpot{FX.ScreenWidth() - 1, FX.ScreenHeight() - 1}}) {
            MoveTo(To);
            const XClient::TPointer At = FX.QueryPointer();
            if (At.X != To.X || At.Y != To.Y)
                throw TFailure("the pointer sent to " + Text(To) + " " + When + " stopped at " +
                               Text({At.X, At.Y}));
            ++FFreeMoves;
        }
    }

    // An answered ping shows that the program handled its input, not that the painting has reached
    // the screen. The panel therefore counts as settled when two pictures taken 60 ms apart are
    // equal and not empty; after 60 tries, at least 3.6 seconds, it gives up. The last picture is
    // kept in both cases, for the next step or for the failure's screenshot.
    TPicture SettledPanel()
    {
        Answers("before a picture");
        const TRectangle Panel = PanelOf(FGeometry);
        TPicture Last = FX.Capture(Panel);
        for (int Try = 0; Try < 60; ++Try) {
            FX.Pump(60);
            TPicture Now = FX.Capture(Panel);
            if (Now == Last && !Now.Pixels.empty()) {
                FLastPicture = Now;
                return Now;
            }
            Last = std::move(Now);
        }
        FLastPicture = Last;
        throw TFailure("the panel's picture does not settle");
    }

    // Turns the settled picture into handle positions and throws unless it can be fully explained.
    // Callers may thus use Squares at once, though it may hold fewer than four.
    HandleFinder::TReading ReadHandles()
    {
        const TPicture Picture = SettledPanel();
        for (int Y = 0; Y < Picture.Height; ++Y)
            for (int X = 0; X < Picture.Width; ++X) {
                const uint32_t Pixel = Picture.At(X, Y);
                // The panel is drawn in exactly three colours, so a single blended or stray pixel
                // fails the check.
                if (Pixel != White && Pixel != Red && Pixel != Black) {
                    char Colour[16];
                    std::snprintf(Colour, sizeof Colour, "%06x", Pixel);
                    throw TFailure("the panel shows colour " + std::string(Colour) + " at " + Text({X, Y}));
                }
            }
        const HandleFinder::TBlackPixels Handles(Picture.Width, Picture.Height,
                                                 [&](int X, int Y) { return Picture.At(X, Y) == Black; });
        HandleFinder::TReading Reading = HandleFinder::Read(Handles);
        // Tested before the list of squares, since black that no handle inside the panel explains
        // is the more exact finding.
        if (!Reading.Unexplained.empty())
            throw TFailure("a handle lies outside the panel: black at " + Text(Reading.Unexplained.front()) +
                           " belongs to no handle centred inside it");
        if (!Reading.Squares)
            throw TFailure("the panel shows more black than four handles (" +
                           std::to_string(Reading.BlackCount) + " pixels)");
        return Reading;
    }

    // A spot on the panel with no handle near it.
    TSpot FreeSpot(const TPicture& Picture)
    {
        // The square searched around a spot is 2 * 18 + 1 = 37 pixels wide. The margin is larger
        // than Clear, so the search stays inside the picture and needs no bounds test. The panel
        // must be at least 41 pixels each way, or the range of spots would be empty.
        constexpr int Clear = 18, Margin = 20;
        for (int Try = 0; Try < 1000; ++Try) {
            const TSpot S{Uniform(Margin, Picture.Width - Margin - 1),
                          Uniform(Margin, Picture.Height - Margin - 1)};
            bool Free = true;
            for (int Y = S.Y - Clear; Y <= S.Y + Clear && Free; ++Y)
                for (int X = S.X - Clear; X <= S.X + Clear && Free; ++X)
                    Free = Picture.At(X, Y) != Black;
            if (Free)
                return S;
        }
        throw TFailure("no free spot on the panel");
    }

    // True when the whole square of a handle centred at S is black. Pixels beyond the picture are
    // passed over, so a handle at the edge counts by the part that shows.
    bool SquareAt(const TPicture& Picture, TSpot S) const
    {
        for (int Y = S.Y - HandleFinder::Reach; Y <= S.Y + HandleFinder::Reach; ++Y)
            for (int X = S.X - HandleFinder::Reach; X <= S.X + HandleFinder::Reach; ++X)
                if (X >= 0 && Y >= 0 && X < Picture.Width && Y < Picture.Height && Picture.At(X, Y) != Black)
                    return false;
        return true;
    }

    // Drags the handle at From to To through the program, as a user would, and sees it land there.
    // While it is held, the pointer cannot leave the panel.
    TPicture DragHandle(TSpot From, TSpot To, const TPicture& Before)
    {
        // The press is at the handle's centre, so the handle should end with its centre at To.
        // Before must be the picture as it is now, since any difference from it is taken as the
        // start of the drag. The callers keep FKnown up to date themselves.
        const TRectangle Panel = PanelOf(FGeometry);
        Log("drag the handle at " + Text(From) + " to " + Text(To));
        MoveTo({Panel.X + From.X, Panel.Y + From.Y});
        FX.PressButton(1);
        FHeld.insert(1);
        // The first move puts the point under the pointer and paints: then the drag has surely begun.
        const TSpot Nudge{From.X + (From.X < Panel.Width / 2 ? 3 : -3),
                          From.Y + (From.Y < Panel.Height / 2 ? 3 : -3)};
        MoveTo({Panel.X + Nudge.X, Panel.Y + Nudge.Y});
        const auto Begin = TClock::now();
        while (FX.Capture(Panel) == Before) {
            if (ElapsedMs(Begin) > FPatience)
                throw TFailure("a press on the handle at " + Text(From) + " and a move did not move it");
            FX.Pump(10);
        }
        // Sent to two far corners with the button down, the pointer must be held inside the panel
        // each time. This waits for the changed picture above, as before it the program may not
        // have taken the pointer yet.
        for (TSpot Corner : {TSpot{0, 0}, TSpot{FX.ScreenWidth() - 1, FX.ScreenHeight() - 1}}) {
            MoveTo(Corner);
            const XClient::TPointer At = FX.QueryPointer();
            if (!Panel.Contains(At.X, At.Y))
                throw TFailure("during a drag the pointer left the panel for " + Text({At.X, At.Y}));
            ++FConfined;
        }
        // Multiplied before it is divided, so that the fourth step lands exactly on To. From 53 to
        // 103 the steps are 65, 78, 90 and 103.
        for (int Step = 1; Step <= 4; ++Step)
            MoveTo({Panel.X + Nudge.X + (To.X - Nudge.X) * Step / 4,
                    Panel.Y + Nudge.Y + (To.Y - Nudge.Y) * Step / 4});
        FX.ReleaseButton(1);
        FHeld.erase(1);
        // The answer comes first because CheckPointerIsFree allows little time and counts on the
        // release having been read.
        Answers("after a drag");
        CheckPointerIsFree("after a drag");
        const TPicture After = SettledPanel();
        if (!SquareAt(After, To))
            throw TFailure("the handle dragged from " + Text(From) + " did not come to " + Text(To));
        return After;
    }

    // Every check ends with a drag of one handle, which the program must follow and paint.
    void FollowADrag()
    {
        // Follows a reading of all handles, so FKnown is not empty and FLastPicture shows them
        // where FKnown says.
        const size_t Which = size_t(Uniform(0, int(FKnown.size()) - 1));
        const TPicture Before = FLastPicture;
        const TSpot To = FreeSpot(Before);
        DragHandle(FKnown[Which], To, Before);
        FKnown[Which] = To;
        ++FFollowed;
    }

    // Fewer than four squares show: handles lie on one another, or a point is lost. Each square in turn
    // is dragged to a free spot until four show; a square that comes back every time holds no more.
    void PartTheHandles(std::vector<TSpot> Squares)
    {
        // The free spots that squares were dragged to. With handles at A and B and two at C, A and
        // B are moved first; moving C then takes one handle and leaves the other, and the next
        // reading shows four. If each square in sight stands on one of these spots, no pile is
        // left to part.
        std::vector<TSpot> Parted;
        for (int Round = 0; Round < 2 * HandleFinder::MaxHandles; ++Round) {
            TSpot From{};
            bool Found = false;
            for (TSpot S : Squares)
                if (std::find(Parted.begin(), Parted.end(), S) == Parted.end()) {
                    From = S;
                    Found = true;
                    break;
                }
            if (!Found)
                throw TFailure("only " + std::to_string(Squares.size()) +
                               " handles can be found inside the panel: a point is lost");
            const TPicture Before = FLastPicture;
            const TSpot To = FreeSpot(Before);
            DragHandle(From, To, Before);
            Parted.push_back(To);
            ++FParted;
            // Reads the panel anew, which also renews FLastPicture for the next round's free spot
            // and drag.
            const HandleFinder::TReading Reading = ReadHandles();
            Squares = *Reading.Squares;
            if (Squares.size() == HandleFinder::MaxHandles) {
                FKnown = Squares;
                ++FReadings;
                return;
            }
        }
        throw TFailure("the handles could not be parted");
    }

    // Without --sanitizer the program's error output never fails the soak; main prints it at the
    // end.
    void CheckErrorOutput()
    {
        if (!FOptions.Sanitizer)
            return;
        const std::vector<std::string> Reports = FProgram.SanitizerReports();
        if (!Reports.empty())
            throw TFailure("a sanitizer reported: " + Reports.front());
    }

    static void SavePicture(const TPicture& Picture, const std::string& Path)
    {
        std::ofstream File(Path, std::ios::binary);
        File << "P6\n" << Picture.Width << " " << Picture.Height << "\n255\n";
        for (uint32_t Pixel : Picture.Pixels) {
            // The colour's bytes from the highest down, which is the order PPM wants: 0xFF8000 is
            // written as FF, 80, 00. The file is opened as binary so that no byte is changed on
            // the way.
            const char Rgb[3] = {char(Pixel >> 16), char(Pixel >> 8), char(Pixel)};
            File.write(Rgb, 3);
        }
    }

    const TOptions& FOptions;
    TXSession& FX;
    TProgram& FProgram;
    // The one source of chance for the whole session. A draw added, removed or reordered anywhere
    // shifts all that follow, and old seeds then no longer replay the session they stood for.
    std::mt19937_64 FRandom;
    int FPatience = 20000;

    xcb_window_t FWindow = XCB_NONE;
    TRectangle FCheckGeometry;
    // Where the soak last put the window, in screen coordinates. The actions aim by it without
    // asking the server, so a window manager's frame can make it differ from the truth until the
    // next check.
    TRectangle FGeometry;
    TSpot FPointer;
    // Buttons the first pointer holds down. Whatever presses or releases one must keep this in
    // step, as the clean-up releases what stands here.
    std::set<int> FHeld;
    // Centres of the handles, counted from the panel's corner. Exact after a check, and a guess
    // for those dragged since.
    std::vector<TSpot> FKnown;
    bool FDragging = false;
    int FSinceSync = 0;
    TPicture FLastPicture;
    std::deque<std::string> FRecent;

    int FEpisode = 0;
    TClock::time_point FBegin = TClock::now();
    std::vector<XClient::TSize> FScreenModes;
    // 0 while none runs; otherwise a child that must be killed and waited for.
    pid_t FWindowManager = 0;
    std::string FWindowManagerHome;
    // By action name. FDuringDrags counts again those of FActions that happened while FDragging
    // was set.
    std::map<std::string, long> FActions, FDuringDrags;
    long FDrags = 0, FGrantedGrabs = 0, FRefusedGrabs = 0;
    long FFreeGrabs = 0, FFreeMoves = 0, FConfined = 0;
    long FReadings = 0, FFollowed = 0, FParted = 0;
    long FPings = 0;
    int FSlowestPing = 0;

    struct TSample
    {
        int Seconds, Episode;
        long Actions, ResidentKb;
        int Descriptors;
    };
    static constexpr int SampleEveryMs = 60000;
    std::vector<TSample> FSamples;
    TClock::time_point FLastSample = TClock::now();
    int FWindowsLost = 0;
};

// Defaults first, then the environment, then the command line, so that the later one wins. The
// sanitizer option can be switched on by either but not off again.
TOptions ReadOptions(int argc, char** argv)
{
    TOptions Options;
    // The same session every run unless SOAK_SEED or --seed asks for another, so that what a run of the
    // project's checks saw can be replayed as it was.
    Options.Seed = 20261220;
    // A variable that is set but empty counts as not set.
    if (const char* Seed = std::getenv("SOAK_SEED"); Seed && *Seed)
        Options.Seed = std::strtoull(Seed, nullptr, 10);
    if (const char* Seconds = std::getenv("SOAK_SECONDS"); Seconds && *Seconds)
        Options.Seconds = std::strtod(Seconds, nullptr);
    if (const char* Sanitizer = std::getenv("SOAK_SANITIZER"); Sanitizer && std::strcmp(Sanitizer, "1") == 0)
        Options.Sanitizer = true;
    for (int I = 1; I < argc; ++I) {
        const std::string Argument = argv[I];
        // An option that needs a value but stands last matches none of the branches, and is
        // refused as an unknown argument.
        const bool HasValue = I + 1 < argc;
        if (Argument == "--program" && HasValue)
            Options.Program = argv[++I];
        else if (Argument == "--seed" && HasValue)
            Options.Seed = std::strtoull(argv[++I], nullptr, 10);
        else if (Argument == "--seconds" && HasValue)
            Options.Seconds = std::strtod(argv[++I], nullptr);
        else if (Argument == "--screenshots" && HasValue)
            Options.Screenshots = argv[++I];
        else if (Argument == "--sanitizer")
            Options.Sanitizer = true;
        else
            throw std::invalid_argument("unknown argument " + Argument);
    }
    if (Options.Program.empty())
        throw std::invalid_argument("--program PATH is needed");
    return Options;
}

} // namespace

// Ends with 0 when the soak passed, 1 when a check failed or the session could not run, and 2 when
// the arguments were wrong.
int main(int argc, char** argv)
{
    TOptions Options;
    try {
        Options = ReadOptions(argc, argv);
    } catch (const std::exception& Error) {
        std::fprintf(stderr,
                     "soak: %s\nusage: soak --program PATH [--seed N] [--seconds S] [--sanitizer] "
                     "[--screenshots DIR]\n",
                     Error.what());
        return 2;
    }
    // Printed and flushed before anything can go wrong, so that the seed is known however the run
    // ends.
    std::printf("soak: seed %llu, %g s, %s%s\n", static_cast<unsigned long long>(Options.Seed),
                Options.Seconds, Options.Program.c_str(), Options.Sanitizer ? ", sanitizer build" : "");
    std::fflush(stdout);

    try {
        TXSession X;
        TProgram Program(Options.Program);
        TSoak Soak(Options, X, Program);
        // Inside the outer try so that Soak and Program still exist when a failure is reported.
        // Other exceptions, such as a server that cannot be reached, pass to the outer handler.
        try {
            Soak.Start();
            Soak.Run();
            Soak.Finish();
        } catch (const TFailure& Failure) {
            Soak.Report(stdout);
            Soak.ReportFailure(stdout, Failure.what());
            Program.KeepErrorFile();
            std::printf("soak: the program's standard error is in %s:\n%s\n", Program.ErrorFile().c_str(),
                        Program.ErrorOutput().c_str());
            return 1;
        }
        Soak.Report(stdout);
        const std::string Errors = Program.ErrorOutput();
        if (!Errors.empty())
            std::printf("soak: the program wrote to its standard error:\n%s\n", Errors.c_str());
        std::printf("soak: passed\n");
        return 0;
    } catch (const std::exception& Error) {
        std::printf("soak: cannot run: %s\n", Error.what());
        return 1;
    }
}
