// A long random session with the real program as a native Wayland client of a headless sway, driven by
// the suite's virtual pointer and keyboard: moves, clicks, drags during which the window changes size,
// the tension changes, or the output changes its mode, scale or transform or sway reloads its settings,
// and typing into the spin box. After each episode, with the button up and the output as it began, the
// window must take a new size and show it, its picture must equal a full paint of the same points, the
// pointer must be free to leave it, and a handle must still follow a drag. At the end the program's own
// memory may hold only a little more than after the first episode.
//
//   wayland_soak --program PATH [--seed N] [--seconds S] [--sanitizer]
//
// SOAK_SEED, SOAK_SECONDS and SOAK_SANITIZER=1 set the same from the environment; the command line
// wins. With --sanitizer any sanitizer report on the program's standard error fails the soak. Runs
// beside a sway of its own: tests/wayland/with-sway.

#include "InvisibleCursor.h"
#include "SwayTools.h"
#include "VirtualSeat.h"
#include "e2e/HandleFinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <linux/input-event-codes.h>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using HandleFinder::TSpot;
using Picture::PanelOrigin;

constexpr QRgb White = Picture::White, Red = Picture::Red, Black = Picture::Black;
// The output as the soak's compositor starts, and where every check finds it again.
const QSize StartOutput(1280, 800);
// The largest size an episode gives the window, sway's frame and all.
const QSize LargestWindow(900, 700);
// The window's client size for the checks, and a second one that makes it paint itself afresh. The
// checks' panel is as large as any an episode gives, since a point dragged in a larger window keeps its
// place when the window shrinks: a check at a smaller size may find every handle beyond the panel's
// edges. The window is checked where it lies wholly on the output at that size.
const QSize CheckSize = LargestWindow, OtherSize = LargestWindow - QSize(23, 17);
const QPoint CheckPlace(40, 30);

class TFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TOptions
{
    QString Program;
    quint64 Seed = 20261221;
    double Seconds = 60;
    bool Sanitizer = false;
};

// The soak's last step, in milliseconds of the steady clock: the watchdog's sign that it goes on.
std::atomic<long long> LastStep{0};

long long SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Step()
{
    LastStep = SteadyMs();
}

void Pause(int Ms)
{
    Step();
    QElapsedTimer Timer;
    Timer.start();
    do {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    } while (Timer.elapsed() < Ms);
}

template <typename Condition> bool WaitFor(Condition Holds, int TimeoutMs)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Holds()) {
        if (Timer.elapsed() > TimeoutMs)
            return false;
        Pause(20);
    }
    return true;
}

QString Text(QPoint P)
{
    return QStringLiteral("(%1, %2)").arg(P.x()).arg(P.y());
}

// Sway's processor time so far, in clock ticks; -1 where it cannot be read.
long long SwayTicks(int Pid)
{
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the name in parentheses: state is the first, user and system time the 12th and 13th.
    const QList<QByteArray> Fields = Stat.readAll().split(')').value(1).trimmed().split(' ');
    return Fields.size() > 12 ? Fields[11].toLongLong() + Fields[12].toLongLong() : -1;
}

// Watches the soak from a thread of its own, so that no step waits without a bound. Every step of the
// soak is bounded but one: a round trip to the compositor on the virtual seat's connection, which waits
// as long as sway does not answer. Where the soak has made no step for a while, a sway that answers no
// IPC either has stopped: that is reported as the compositor's, with where sway is and how busy, and
// the session ends with status 3 so that the next begins with a fresh sway and program. A soak stuck
// while sway answers is the soak's own fault, and fails.
class TWatchdog
{
public:
    static constexpr int CompositorStopped = 3;

    TWatchdog(int BoundMs, std::function<void(std::FILE*)> Describe)
        : FBound(BoundMs), FDescribe(std::move(Describe))
    {
        Step();
        FThread = std::thread([this] { Watch(); });
    }

    ~TWatchdog()
    {
        FStop = true;
        FThread.join();
    }

    void SetProgram(qint64 Pid) { FProgram = Pid; }

private:
    void Watch()
    {
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const long long Since = SteadyMs() - LastStep;
            if (Since < FBound)
                continue;
            if (SwayAnswers()) {
                std::printf("wayland soak: FAILED: the soak made no step for %lld s while sway answers\n",
                            Since / 1000);
                End(1);
            }
            const int Pid = SwayPid();
            const long long Before = SwayTicks(Pid);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const long long After = SwayTicks(Pid);
            std::printf("wayland soak: THE COMPOSITOR STOPPED: sway (pid %d) answers no IPC for 20 s and the "
                        "soak has waited on it for %lld s; sway used %.0f%% of a core over 2 s\n",
                        Pid, Since / 1000,
                        Before < 0 || After < 0 ? -1.0
                                                : 50.0 * double(After - Before) / sysconf(_SC_CLK_TCK));
            PrintBacktrace(Pid);
            if (Pid > 0)
                kill(Pid, SIGKILL);
            End(CompositorStopped);
        }
    }

    static void PrintBacktrace(int Pid)
    {
        if (Pid <= 0 || QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
            return;
        const QByteArray Trace =
            RunTool(QStringLiteral("gdb"), {"-p", QString::number(Pid), "-batch", "-ex", "bt 30"}, 60000);
        std::printf("wayland soak: where sway is:\n");
        for (const QByteArray& Line : Trace.split('\n'))
            if (Line.startsWith('#'))
                std::printf("  %s\n", Line.constData());
    }

    [[noreturn]] void End(int Status)
    {
        FDescribe(stdout);
        if (const qint64 Program = FProgram; Program > 0)
            kill(pid_t(Program), SIGKILL);
        std::fflush(stdout);
        _exit(Status);
    }

    const int FBound;
    const std::function<void(std::FILE*)> FDescribe;
    std::atomic<qint64> FProgram{0};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

class TSoak
{
public:
    explicit TSoak(const TOptions& Options)
        : FOptions(Options), FRandom(Options.Seed), FPatience(Options.Sanitizer ? 60000 : 20000),
          FWatchdog(2 * FPatience, [this](std::FILE* Out) { DescribeStop(Out); })
    {
    }

    ~TSoak()
    {
        if (FProgram.state() != QProcess::NotRunning) {
            FProgram.kill();
            FProgram.waitForFinished();
        }
    }

    void Start()
    {
        if (!FSeat.Connect())
            throw TFailure("the compositor offers no virtual pointer and keyboard");
        if (!FCursors.isValid() || !WriteInvisibleCursorTheme(FCursors.path() + QStringLiteral("/invisible")))
            throw TFailure("no cursor theme");
        FErrorFile = FCursors.path() + QStringLiteral("/stderr.txt");
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QT_QPA_PLATFORM", "wayland");
        Environment.insert("XCURSOR_PATH", FCursors.path());
        Environment.insert("XCURSOR_THEME", "invisible");
        FProgram.setProcessEnvironment(Environment);
        FProgram.setStandardErrorFile(FErrorFile);
        FProgram.setStandardOutputFile(QProcess::nullDevice());
        FProgram.start(FOptions.Program, {});
        if (!FProgram.waitForStarted())
            throw TFailure("the program did not start");
        FWatchdog.SetProgram(FProgram.processId());
        if (!WaitFor([this] { return Locate() && FloatingAndShown(); }, FPatience))
            throw TFailure("the program's window did not show");
        Check();
    }

    void Run()
    {
        FBegin.start();
        Sample();
        while (FBegin.elapsed() < FOptions.Seconds * 1000) {
            ++FEpisode;
            Episode();
            Check();
            if (FEpisode == 1)
                FWarmAnonymousKb = AnonymousKb();
            if (FSampled.elapsed() >= 60000)
                Sample();
        }
        Sample();
        CheckMemory();
    }

    // The program closed as the compositor closes a window, and everything it wrote looked at.
    void Finish()
    {
        Sway({QStringLiteral("[pid=%1]").arg(FProgram.processId()), "kill"});
        if (!FProgram.waitForFinished(FPatience))
            throw TFailure("closing the window did not end the program");
        CheckErrorOutput();
        if (FProgram.exitStatus() != QProcess::NormalExit || FProgram.exitCode() != 0)
            throw TFailure(QStringLiteral("closing the window ended the program with status %1")
                               .arg(FProgram.exitCode())
                               .toStdString());
    }

    void Report(std::FILE* Out) const
    {
        std::fprintf(Out,
                     "wayland soak: the program over time (seconds, episodes, actions, resident kB, open "
                     "descriptors):");
        for (const TSample& S : FSamples)
            std::fprintf(Out, " %d %d %ld %ld %d;", S.Seconds, S.Episode, S.Actions, S.ResidentKb,
                         S.Descriptors);
        std::fprintf(Out, "\nwayland soak: %d episodes in %.1f s, %ld actions:", FEpisode.load(),
                     FBegin.isValid() ? FBegin.elapsed() / 1000.0 : 0.0, TotalActions());
        for (const auto& [Name, Count] : FActions)
            std::fprintf(Out, " %s %ld,", Name.c_str(), Count);
        std::fprintf(Out, "\nwayland soak: during drags: %ld drags,", FDrags);
        for (const auto& [Name, Count] : FDuringDrags)
            std::fprintf(Out, " %s %ld,", Name.c_str(), Count);
        std::fprintf(Out,
                     "\nwayland soak: checks passed: %ld windows that took a new size and showed it, %ld "
                     "pictures equal to a full paint, %ld pointers free after an episode, %ld drags that "
                     "the picture followed, %ld pushes out of the window after a drag during which the "
                     "output changed\n",
                     FAnswered, FFullPaints, FFreePointers, FFollowed, FPushesOut);
        std::fprintf(Out,
                     "wayland soak: %ld pushes left the window only after the first, the program having "
                     "handled the release later\n",
                     FPushesLate);
        std::fprintf(Out,
                     "wayland soak: the output came back to its first size %ld times by a detour through "
                     "another mode, sway not having sent the observer that size\n",
                     FDetours);
        std::fprintf(Out,
                     "wayland soak: the observer was made anew %ld times, sway having stopped telling it the "
                     "output's size\n",
                     FObserversRenewed);
    }

    void ReportFailure(std::FILE* Out, const std::string& Why)
    {
        std::fprintf(Out, "wayland soak: FAILED in episode %d: %s\n", FEpisode.load(), Why.c_str());
        std::fprintf(Out, "wayland soak: reproduce with: SOAK_SEED=%llu SOAK_SECONDS=%g\n",
                     static_cast<unsigned long long>(FOptions.Seed), FOptions.Seconds);
        std::fprintf(Out, "wayland soak: sway %s\n",
                     SwayAnswers() ? "answers" : "answers no IPC: the compositor has stopped");
        std::fprintf(Out, "wayland soak: the output: %s\n", OutputState().c_str());
        PrintRecent(Out);
        // Kept for a look at what went wrong; only its end is shown here.
        const QString Kept =
            QDir::tempPath() +
            QStringLiteral("/closed-curve-wayland-soak-%1.txt").arg(QCoreApplication::applicationPid());
        QFile::remove(Kept);
        QFile::copy(FErrorFile, Kept);
        const QList<QByteArray> Lines = ErrorOutput().split('\n');
        std::fprintf(Out, "wayland soak: the program's standard error is in %s; its last lines:\n",
                     qPrintable(Kept));
        for (qsizetype I = std::max<qsizetype>(0, Lines.size() - 40); I < Lines.size(); ++I)
            std::fprintf(Out, "%s\n", Lines[I].constData());
    }

private:
    void PrintRecent(std::FILE* Out)
    {
        const std::lock_guard Lock(FShared);
        std::fprintf(Out, "wayland soak: the last actions, oldest first:\n");
        for (const std::string& Line : FRecent)
            std::fprintf(Out, "  %s\n", Line.c_str());
    }

    // From the watchdog's thread, while the soak waits on the compositor.
    void DescribeStop(std::FILE* Out)
    {
        {
            const std::lock_guard Lock(FShared);
            std::fprintf(Out,
                         "wayland soak: stopped in episode %d; the program over time (seconds, episodes, "
                         "actions, resident kB, open descriptors):",
                         FEpisode.load());
            for (const TSample& S : FSamples)
                std::fprintf(Out, " %d %d %ld %ld %d;", S.Seconds, S.Episode, S.Actions, S.ResidentKb,
                             S.Descriptors);
            std::fprintf(Out, "\nwayland soak: this session: SOAK_SEED=%llu SOAK_SECONDS=%g\n",
                         static_cast<unsigned long long>(FOptions.Seed), FOptions.Seconds);
        }
        PrintRecent(Out);
    }

    // Sway's record of its output: mode, scale and transform, and the rectangle it lays windows out in.
    static std::string OutputState()
    {
        const QJsonArray Outputs = QJsonDocument::fromJson(Sway({"-t", "get_outputs"})).array();
        if (Outputs.isEmpty())
            return "sway gives none";
        std::string State;
        for (const QJsonValue Value : Outputs) {
            const QJsonObject Output = Value.toObject();
            const QJsonObject Mode = Output.value("current_mode").toObject();
            const QRect Rect = RectOf(Output.value("rect").toObject());
            State += QStringLiteral("%1 %2x%3 scale %4 transform %5, laid out at %6x%7; ")
                         .arg(Output.value("name").toString())
                         .arg(Mode.value("width").toInt())
                         .arg(Mode.value("height").toInt())
                         .arg(Output.value("scale").toDouble())
                         .arg(Output.value("transform").toString())
                         .arg(Rect.width())
                         .arg(Rect.height())
                         .toStdString();
        }
        return State;
    }

    // --- randomness and bookkeeping ---

    int Uniform(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }
    bool Chance(double P) { return std::bernoulli_distribution(P)(FRandom); }

    void Count(const std::string& Name, const std::string& Detail = {})
    {
        ++FActions[Name];
        if (FDragging)
            ++FDuringDrags[Name];
        Step();
        {
            const std::lock_guard Lock(FShared);
            FRecent.push_back(Name + (Detail.empty() ? "" : " " + Detail) + (FDragging ? " (dragging)" : ""));
            if (FRecent.size() > 40)
                FRecent.pop_front();
        }
        if (FProgram.state() == QProcess::NotRunning)
            throw TFailure("the program ended: status " + std::to_string(FProgram.exitCode()));
    }

    long TotalActions() const
    {
        long Total = 0;
        for (const auto& [Name, Count] : FActions)
            Total += Count;
        return Total;
    }

    // How large the program is, and how many files it holds.
    void Sample()
    {
        FSampled.start();
        const QString Proc = QStringLiteral("/proc/%1/").arg(FProgram.processId());
        const long Resident = StatusKb("VmRSS");
        const int Descriptors =
            int(QDir(Proc + QStringLiteral("fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
        const TSample S{int(FBegin.elapsed() / 1000), FEpisode, TotalActions(), Resident, Descriptors};
        {
            const std::lock_guard Lock(FShared);
            FSamples.push_back(S);
        }
        std::printf("wayland soak: at %d s: %d episodes, %ld actions, resident %ld kB, %d open descriptors\n",
                    S.Seconds, S.Episode, S.Actions, S.ResidentKb, S.Descriptors);
        std::fflush(stdout);
    }

    // A figure in kB of the program's status, as the system keeps it; -1 where it cannot be read.
    long StatusKb(const QByteArray& Field) const
    {
        QFile Status(QStringLiteral("/proc/%1/status").arg(FProgram.processId()));
        const QByteArray Prefix = Field + ':';
        if (Status.open(QIODevice::ReadOnly))
            for (const QByteArray& Line : Status.readAll().split('\n'))
                if (Line.startsWith(Prefix))
                    return Line.mid(Prefix.size()).trimmed().split(' ').value(0).toLong();
        return -1;
    }

    // The program's own memory, resident: its heap and stacks, without the pages of the libraries it
    // maps (more of which come in as more of their code runs) or of the buffers it shares with sway
    // (which follow the window's size).
    long AnonymousKb() const { return StatusKb("RssAnon"); }

    // After the first episode every cache the program fills has been filled once: what it holds at the
    // end may be more only by what its heap holds in pieces and the caches' later entries (in a 10-minute
    // soak of 149 episodes 2.8 MB more, going up and down by 2 MB on the way; a program that kept 64 kB
    // a frame showed 10.7 MB more after 60 s). Under the sanitizers freed memory is held back on purpose.
    void CheckMemory()
    {
        constexpr long BoundKb = 8 * 1024;
        const long End = AnonymousKb();
        if (FOptions.Sanitizer) {
            std::printf("wayland soak: the program's memory is not compared under the sanitizers, whose "
                        "quarantine holds freed memory\n");
            return;
        }
        std::printf("wayland soak: the program's own resident memory: %ld kB after the first episode, %ld kB "
                    "at the end\n",
                    FWarmAnonymousKb, End);
        if (FWarmAnonymousKb <= 0 || End <= 0)
            throw TFailure("the program's own resident memory cannot be read");
        if (End - FWarmAnonymousKb > BoundKb)
            throw TFailure("the program's own resident memory grew by " +
                           std::to_string((End - FWarmAnonymousKb) / 1024) +
                           " MB from the first episode to the end, more than " +
                           std::to_string(BoundKb / 1024) + " MB");
    }

    // --- the window, as sway has it ---

    // The window of that app_id in sway's tree (of that process, unless 0); empty where there is none.
    static QJsonObject FindWindow(const QString& AppId, qint64 Pid = 0)
    {
        const QJsonDocument Tree = QJsonDocument::fromJson(Sway({"-t", "get_tree"}));
        QList<QJsonObject> Pending{Tree.object()};
        while (!Pending.isEmpty()) {
            const QJsonObject Candidate = Pending.takeLast();
            if ((Pid == 0 || Candidate.value("pid").toInteger() == Pid) &&
                Candidate.value("app_id").toString() == AppId)
                return Candidate;
            for (const char* Children : {"nodes", "floating_nodes"})
                for (const QJsonValue Child : Candidate.value(Children).toArray())
                    Pending << Child.toObject();
        }
        return {};
    }

    bool Locate()
    {
        const QJsonObject Found = FindWindow(QStringLiteral("closed-curve"), FProgram.processId());
        if (Found.isEmpty())
            return false;
        FNode = Found;
        const QRect Outer = RectOf(Found.value("rect").toObject());
        FClient = RectOf(Found.value("window_rect").toObject()).translated(Outer.topLeft());
        return FClient.isValid();
    }

    // Where sway has put the observer and the program's window, for a report.
    std::string Layout()
    {
        std::string Text;
        for (const auto& [What, Node] :
             {std::pair{"the observer", FindWindow("closed-curve-observer")},
              std::pair{"the program's window", FindWindow("closed-curve", FProgram.processId())}}) {
            const QRect Rect = RectOf(Node.value("rect").toObject());
            Text += std::string(What) + ": " +
                    (Node.isEmpty() ? std::string("not in sway's tree")
                                    : QStringLiteral("%1 %2x%3 at (%4, %5)")
                                          .arg(Node.value("type").toString())
                                          .arg(Rect.width())
                                          .arg(Rect.height())
                                          .arg(Rect.x())
                                          .arg(Rect.y())
                                          .toStdString()) +
                    "; ";
        }
        return Text;
    }

    bool FloatingAndShown() { return FNode.value("type").toString() == QLatin1String("floating_con"); }

    QRect PanelOnOutput() const { return {FClient.topLeft() + PanelOrigin, FClient.size() - QSize(10, 45)}; }

    QImage Screenshot(const QRect& Area)
    {
        const QString Geometry =
            QStringLiteral("%1,%2 %3x%4").arg(Area.x()).arg(Area.y()).arg(Area.width()).arg(Area.height());
        return QImage::fromData(RunTool(QStringLiteral("grim"), {"-t", "ppm", "-g", Geometry, "-"}), "PPM")
            .convertToFormat(QImage::Format_ARGB32);
    }

    // The panel's picture once two looks a moment apart agree.
    QImage SettledPanel()
    {
        QImage Last = Screenshot(PanelOnOutput());
        for (int Try = 0; Try < 60; ++Try) {
            Pause(60);
            QImage Now = Screenshot(PanelOnOutput());
            if (Now == Last && !Now.isNull())
                return Now;
            Last = Now;
        }
        throw TFailure("the panel's picture does not settle");
    }

    // Sway's frame at Size, and the program has drawn its window at the size inside it.
    // Size is the client's: sway's size for the window counts its title bar too, which its record of
    // the window keeps apart.
    bool Resize(QSize Size)
    {
        if (!Locate())
            return false;
        const QSize Frame = RectOf(FNode.value("rect").toObject()).size() - FClient.size() +
                            QSize(0, RectOf(FNode.value("deco_rect").toObject()).height());
        const QSize Outer = Size + Frame;
        const auto Ask = [&] {
            Sway({"[app_id=\"closed-curve\"]", "resize", "set", QString::number(Outer.width()), "px",
                  QString::number(Outer.height()), "px"});
        };
        Ask();
        FWanted = Size;
        // Sway holds a floating window to its output's size, which it may still take for an earlier, smaller
        // mode just after the output came back: the size is asked again while the window lacks it. Only a
        // window wholly on the output can be looked at whole: sway may leave it partly off.
        QElapsedTimer Asked;
        Asked.start();
        return WaitFor(
            [&] {
                if (!Locate())
                    return false;
                if (FClient.size() != FWanted && Asked.elapsed() > 2000) {
                    Ask();
                    Asked.restart();
                }
                if (!QRect(QPoint(0, 0), StartOutput).contains(FClient))
                    MoveToCheckPlace();
                return FClient.size() == FWanted && DrawnWhole();
            },
            FPatience);
    }

    void MoveToCheckPlace()
    {
        Sway({"[app_id=\"closed-curve\"]", "move", "absolute", "position", QString::number(CheckPlace.x()),
              QString::number(CheckPlace.y())});
    }

    std::string NotResized()
    {
        Locate();
        return "the window did not take its new size and show it within the patience: sway gives it " +
               std::to_string(FClient.width()) + "x" + std::to_string(FClient.height()) + " at " +
               Text(FClient.topLeft()).toStdString() + ", asked for " + std::to_string(FWanted.width()) +
               "x" + std::to_string(FWanted.height()) + ", on an output of " +
               std::to_string(OutputRect().width()) + "x" + std::to_string(OutputRect().height());
    }

    // The window's face in its bottom right corner as in its top left, and the panel's own colours in
    // its last pixel: the program has drawn the window at the size sway gave it.
    bool DrawnWhole()
    {
        const QImage Window = Screenshot(FClient);
        const QPoint Corner(Window.width() - 1, Window.height() - 1), PanelCorner = Corner - QPoint(5, 10);
        if (Window.isNull() || !Window.valid(PanelCorner))
            return false;
        const QRgb InPanel = Window.pixel(PanelCorner);
        return Window.pixel(Corner) == Window.pixel(0, 0) &&
               (InPanel == White || InPanel == Red || InPanel == Black);
    }

    QPoint OnOutput(TSpot InPanel) const
    {
        return FClient.topLeft() + PanelOrigin + QPoint(InPanel.X, InPanel.Y);
    }

    // --- the actions ---

    void Episode()
    {
        const int Actions = Uniform(10, 60);
        for (int I = 0; I < Actions; ++I) {
            const int Roll = Uniform(0, 99);
            if (Roll < 25)
                Move();
            else if (Roll < 33)
                Click();
            else if (Roll < 63)
                Drag();
            else if (Roll < 75)
                Key();
            else if (Roll < 83)
                ResizeTheWindow();
            else if (Roll < 88)
                ChangeTheOutput();
            else
                Wait();
        }
    }

    QPoint RandomSpotOverWindow()
    {
        return {FClient.x() + Uniform(-20, FClient.width() + 20),
                FClient.y() + Uniform(-20, FClient.height() + 20)};
    }

    void Move()
    {
        if (Chance(0.6)) {
            const QPoint To = RandomSpotOverWindow();
            FSeat.MoveTo(To);
            Count("move", Text(To).toStdString());
        } else {
            const QPoint By(Uniform(-400, 400), Uniform(-300, 300));
            FSeat.MoveBy(By.x(), By.y());
            Count("relative move", Text(By).toStdString());
        }
    }

    void Click()
    {
        if (Chance(0.6))
            FSeat.MoveTo(RandomSpotOverWindow());
        const uint32_t Button = Chance(0.7) ? BTN_LEFT : Chance(0.5) ? BTN_RIGHT : BTN_MIDDLE;
        FSeat.Button(Button, true);
        FSeat.Button(Button, false);
        Count("click", std::to_string(Button - BTN_LEFT + 1));
    }

    void Drag()
    {
        const TSpot Handle = FKnown.empty() ? TSpot{Uniform(0, 300), Uniform(0, 250)}
                                            : FKnown[size_t(Uniform(0, int(FKnown.size()) - 1))];
        FSeat.MoveTo(OnOutput({Handle.X + Uniform(-4, 4), Handle.Y + Uniform(-4, 4)}));
        FSeat.Button(BTN_LEFT, true);
        FLeftHeld = true;
        FDragging = true;
        ++FDrags;
        Count("drag press");
        const int Steps = Uniform(3, 30);
        for (int I = 0; I < Steps; ++I) {
            const int Roll = Uniform(0, 99);
            if (Roll < 45) {
                const QRect Panel = PanelOnOutput();
                const QPoint To(Panel.x() + Uniform(-30, Panel.width() + 30),
                                Panel.y() + Uniform(-30, Panel.height() + 30));
                FSeat.MoveTo(To);
                Count("move", Text(To).toStdString());
            } else if (Roll < 60) {
                FSeat.MoveBy(Uniform(-600, 600), Uniform(-600, 600));
                Count("relative move");
            } else if (Roll < 72) {
                ResizeTheWindow();
            } else if (Roll < 82) {
                Key();
            } else if (Roll < 92) {
                ChangeTheOutput();
            } else {
                Wait();
            }
        }
        FSeat.Button(BTN_LEFT, false);
        FLeftHeld = false;
        FDragging = false;
        Count("drag release");
        if (std::exchange(FOutputChangedInDrag, false))
            CheckPushesLeaveTheWindow();
    }

    // The observer made to fill the output as it is now, false where it does not within the patience.
    // Sway 1.7 lays the windows out anew after a reload but holds the new layout back until its next
    // change of any kind: without one the observer kept the size and place of an earlier mode after 7
    // of 7 reloads that came just before a check, in a 200 s soak. Even so, once or twice in 180 s sway
    // never sends the observer the output's size: a new observer window gets it.
    bool FitObserver()
    {
        FOutput = OutputRect();
        if (!FOutput.isValid())
            return false;
        if (FSeat.FitOutput(FOutput.size(), 2000))
            return true;
        ++FObserversRenewed;
        return FSeat.RenewObserver() && FSeat.FitOutput(FOutput.size(), FPatience);
    }

    static QRect OutputRect()
    {
        const QJsonArray Outputs = QJsonDocument::fromJson(Sway({"-t", "get_outputs"})).array();
        return Outputs.size() == 1 ? RectOf(Outputs[0].toObject().value("rect").toObject()) : QRect();
    }

    // After a drag during which the output changed: with the button up, the pointer pushed on from where
    // the drag left it, right or left, leaves the window, unless the window reaches that edge of the
    // output. A confinement that outlived the drag holds it at the panel's edge, where a push brings
    // the program no move that would tell it the button is up.
    void CheckPushesLeaveTheWindow()
    {
        // The observer must fill the output as it is now to see the pointer leave.
        if (!FitObserver() || !Locate())
            throw TFailure("after a drag during which the output changed, the observer does not come to fill "
                           "the output within the patience: " +
                           OutputState() + Layout());
        for (const int Direction : {1, -1}) {
            // Sway's border and title lie around the window too: near an edge they hold the pointer.
            constexpr int Border = 10;
            const bool Reaches = Direction > 0 ? FClient.right() >= FOutput.right() - Border
                                               : FClient.left() <= FOutput.left() + Border;
            if (Reaches)
                continue;
            // The program frees the pointer once it has handled the release, which a busy program (the
            // sanitizer build's) may do only after the first pushes: they go on for the patience. A
            // confinement that outlived the drag holds the pointer against every push the same way,
            // however long they go on.
            QElapsedTimer Pushing;
            Pushing.start();
            bool Left = false;
            for (int Push = 0; !Left && (Push == 0 || Pushing.elapsed() < FPatience); ++Push) {
                if (Push == 1)
                    ++FPushesLate;
                if (Push > 0)
                    Pause(250);
                FSeat.MoveBy(3000 * Direction, 0);
                FSeat.MoveBy(3000 * Direction, 0);
                Left = FSeat.PointerOutside().has_value();
            }
            Count("push after an output change", Direction > 0 ? "right" : "left");
            if (!Left)
                throw TFailure(std::string("with the button up after a drag during which the output changed, "
                                           "the pointer pushed ") +
                               (Direction > 0 ? "right" : "left") +
                               " stays in the window for the patience (the window at " +
                               Text(FClient.topLeft()).toStdString() + " sized " +
                               std::to_string(FClient.width()) + "x" + std::to_string(FClient.height()) +
                               " on an output of " + std::to_string(FOutput.width()) + "x" +
                               std::to_string(FOutput.height()) + ")");
            ++FPushesOut;
            // Back to where a drag would begin, for the other side.
            FSeat.MoveTo(PanelOnOutput().center());
        }
    }

    void Key()
    {
        const int Roll = Uniform(0, 99);
        if (Roll < 50) {
            const uint32_t Key = Chance(0.5) ? KEY_UP : KEY_DOWN;
            const int Times = Uniform(1, 6);
            for (int I = 0; I < Times; ++I)
                FSeat.Tap(Key);
            Count("tension step", std::to_string(Times));
        } else if (Roll < 80) {
            static const uint32_t Digits[] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4,
                                              KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
            FSeat.Tap(Digits[Uniform(0, 9)]);
            Count("digit");
        } else {
            FSeat.Tap(Chance(0.5) ? KEY_BACKSPACE : KEY_DELETE);
            Count("deletion");
        }
    }

    void ResizeTheWindow()
    {
        const bool Small = Chance(0.2);
        const QSize Size(Small ? Uniform(20, 150) : Uniform(150, LargestWindow.width()),
                         Small ? Uniform(20, 150) : Uniform(150, LargestWindow.height()));
        Sway({"[app_id=\"closed-curve\"]", "resize", "set", QString::number(Size.width()), "px",
              QString::number(Size.height()), "px"});
        Locate();
        Count("window resize", QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height()).toStdString());
    }

    void ChangeTheOutput()
    {
        const int Roll = Uniform(0, 99);
        QStringList Command{"output", "HEADLESS-1"};
        std::string What;
        if (Roll < 30) {
            static const char* Modes[] = {"1024x768", "1280x800", "1600x900", "800x600"};
            const char* Mode = Modes[Uniform(0, 3)];
            Command << "resolution" << Mode;
            What = std::string("mode ") + Mode;
        } else if (Roll < 55) {
            static const char* Scales[] = {"1", "2", "1.5", "1.25"};
            const char* Scale = Scales[Uniform(0, 3)];
            Command << "scale" << Scale;
            What = std::string("scale ") + Scale;
        } else if (Roll < 80) {
            static const char* Turns[] = {"normal", "90", "180", "270", "flipped"};
            const char* Turn = Turns[Uniform(0, 4)];
            Command << "transform" << Turn;
            What = std::string("transform ") + Turn;
        } else {
            Command = QStringList{"reload"};
            What = "reload";
        }
        Sway(Command);
        // The layout after a reload comes with the next command, which changes nothing (see FitObserver).
        if (What == "reload")
            Sway({"nop"});
        FOutputChanged = true;
        if (FDragging)
            FOutputChangedInDrag = true;
        // The observer fills the output again, so that it sees the pointer wherever the window is not.
        FitObserver();
        Pause(Uniform(0, 150));
        Locate();
        Count("output change", What);
    }

    void Wait()
    {
        Pause(Uniform(1, 60));
        Count("pause");
    }

    // --- the checks after an episode ---

    void Check()
    {
        if (FLeftHeld)
            FSeat.Button(BTN_LEFT, false);
        FLeftHeld = false;
        FDragging = false;
        if (FOutputChanged) {
            const QStringList First{"output", "HEADLESS-1", "resolution", "1280x800",
                                    "scale",  "1",          "transform",  "normal"};
            Sway(First);
            // After a run of changes sway 1.7 may lay the observer out at the output's size without ever
            // sending it that size (its last configure is of an earlier size, and sway answers IPC): a
            // detour through another mode makes sway send it again.
            for (int Detour = 0; !FSeat.FitOutput(StartOutput); ++Detour) {
                if (Detour == 3)
                    throw TFailure("the output did not come back to its first size: " + OutputState() +
                                   Layout());
                ++FDetours;
                Sway({"output", "HEADLESS-1", "resolution", "1024x768"});
                FSeat.FitOutput(QSize(1024, 768));
                Sway(First);
            }
            FOutputChanged = false;
            FOutput = OutputRect();
        }
        if (FProgram.state() == QProcess::NotRunning)
            throw TFailure("the program ended: status " + std::to_string(FProgram.exitCode()));
        // Sway draws its own cursor over its border and the observer into the pictures looked at: the
        // pointer waits where the window at the check's place and size never reaches (left on its edge,
        // sway's cursor covered the corner that tells whether the window is drawn whole).
        FSeat.MoveTo(QPoint(StartOutput.width() - 3, StartOutput.height() - 3));
        // The window answers: it takes a new size and shows it, wholly on the output. Sway keeps a
        // floating window's middle where it was as it changes its size: it is put back in its place after.
        MoveToCheckPlace();
        if (!Resize(CheckSize))
            throw TFailure(NotResized());
        ++FAnswered;
        MoveToCheckPlace();
        if (!WaitFor([this] { return Locate() && (FClient.topLeft() - CheckPlace).manhattanLength() < 40; },
                     FPatience))
            throw TFailure("the window did not go back to its place");
        CheckPointerIsFree();

        const QImage Shown = SettledPanel();
        CheckColours(Shown);
        // A full paint of the same points: the window at another size and back.
        if (!Resize(OtherSize) || !Resize(CheckSize))
            throw TFailure(NotResized());
        const QImage Full = SettledPanel();
        if (Full != Shown) {
            Shown.save(FCursors.path() + QStringLiteral("/../wayland-soak-picture.png"));
            throw TFailure("the panel's picture differs from a full paint of the same points");
        }
        ++FFullPaints;
        FollowADrag(Full);
        CheckErrorOutput();
    }

    void CheckPointerIsFree()
    {
        for (const QPoint To : {QPoint(2, 2), QPoint(StartOutput.width() - 3, StartOutput.height() - 3)}) {
            FSeat.MoveTo(To);
            const std::optional<QPointF> At = FSeat.PointerOutside();
            if (!At || (At->toPoint() - To).manhattanLength() > 2)
                throw TFailure("with the button up the pointer sent to " + Text(To).toStdString() +
                               " did not get there");
        }
        ++FFreePointers;
    }

    void CheckColours(const QImage& Picture)
    {
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X) {
                const QRgb Pixel = Picture.pixel(X, Y);
                if (Pixel != White && Pixel != Red && Pixel != Black)
                    throw TFailure("the panel shows colour " + QString::number(Pixel, 16).toStdString() +
                                   " at " + Text({X, Y}).toStdString());
            }
    }

    bool SquareAt(const QImage& Picture, TSpot S) const
    {
        for (int Y = S.Y - HandleFinder::Reach; Y <= S.Y + HandleFinder::Reach; ++Y)
            for (int X = S.X - HandleFinder::Reach; X <= S.X + HandleFinder::Reach; ++X)
                if (Picture.valid(X, Y) && Picture.pixel(X, Y) != Black)
                    return false;
        return true;
    }

    // One handle dragged to a spot with no handle near it: it lands there. Handles piled on one spot
    // come apart so over the episodes.
    void FollowADrag(const QImage& Before)
    {
        const HandleFinder::TBlackPixels Dark(Before.width(), Before.height(),
                                              [&](int X, int Y) { return Before.pixel(X, Y) == Black; });
        const HandleFinder::TReading Reading = HandleFinder::Read(Dark);
        if (!Reading.Unexplained.empty())
            throw TFailure("a handle lies outside the panel");
        if (!Reading.Squares || Reading.Squares->empty()) {
            const QString Kept = FCursors.path() + QStringLiteral("/../wayland-soak-no-handle.png");
            Before.save(Kept);
            throw TFailure("no handle can be read from the panel (" + std::to_string(Reading.BlackCount) +
                           " black pixels on a panel of " + std::to_string(Before.width()) + "x" +
                           std::to_string(Before.height()) + ", " +
                           (Reading.Squares ? "no square" : "more than four squares") +
                           "); its picture is in " + QDir::cleanPath(Kept).toStdString());
        }
        FKnown = *Reading.Squares;
        const size_t Which = size_t(Uniform(0, int(FKnown.size()) - 1));
        TSpot To{};
        bool Free = false;
        for (int Try = 0; Try < 1000 && !Free; ++Try) {
            To = {Uniform(20, Before.width() - 21), Uniform(20, Before.height() - 21)};
            Free = true;
            for (int Y = To.Y - 18; Y <= To.Y + 18 && Free; ++Y)
                for (int X = To.X - 18; X <= To.X + 18 && Free; ++X)
                    Free = Before.pixel(X, Y) != Black;
        }
        if (!Free)
            throw TFailure("no free spot on the panel");
        FSeat.MoveTo(OnOutput(FKnown[Which]));
        FSeat.Button(BTN_LEFT, true);
        for (int Step = 1; Step <= 4; ++Step)
            FSeat.MoveTo(OnOutput({FKnown[Which].X + (To.X - FKnown[Which].X) * Step / 4,
                                   FKnown[Which].Y + (To.Y - FKnown[Which].Y) * Step / 4}));
        FSeat.Button(BTN_LEFT, false);
        if (!WaitFor([&] { return SquareAt(Screenshot(PanelOnOutput()), To); }, FPatience))
            throw TFailure("the handle dragged from " +
                           Text({FKnown[Which].X, FKnown[Which].Y}).toStdString() + " did not come to " +
                           Text({To.X, To.Y}).toStdString());
        FKnown[Which] = To;
        ++FFollowed;
    }

    QByteArray ErrorOutput() const
    {
        QFile File(FErrorFile);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    void CheckErrorOutput()
    {
        if (!FOptions.Sanitizer)
            return;
        for (const QByteArray& Line : ErrorOutput().split('\n'))
            if (Line.contains("Sanitizer") || Line.contains("runtime error:"))
                throw TFailure("a sanitizer reported: " + Line.toStdString());
    }

    const TOptions& FOptions;
    std::mt19937_64 FRandom;
    const int FPatience;
    TVirtualSeat FSeat;
    QTemporaryDir FCursors;
    QString FErrorFile;
    QProcess FProgram;
    QJsonObject FNode;
    QRect FClient;
    QSize FWanted;
    std::vector<TSpot> FKnown;
    bool FLeftHeld = false, FDragging = false, FOutputChanged = false, FOutputChangedInDrag = false;
    QRect FOutput{QPoint(0, 0), StartOutput};
    std::deque<std::string> FRecent;

    std::atomic<int> FEpisode{0};
    QElapsedTimer FBegin, FSampled;
    std::map<std::string, long> FActions, FDuringDrags;
    long FWarmAnonymousKb = 0;
    long FDetours = 0, FObserversRenewed = 0, FPushesLate = 0, FDrags = 0, FAnswered = 0, FFullPaints = 0,
         FFreePointers = 0, FFollowed = 0, FPushesOut = 0;

    struct TSample
    {
        int Seconds, Episode;
        long Actions, ResidentKb;
        int Descriptors;
    };
    std::vector<TSample> FSamples;
    // What the watchdog reads while the soak waits: the samples and the last actions.
    std::mutex FShared;
    // Last, so that it stops watching before anything it reads goes.
    TWatchdog FWatchdog;
};

TOptions ReadOptions(const QStringList& Arguments)
{
    TOptions Options;
    if (const QByteArray Seed = qgetenv("SOAK_SEED"); !Seed.isEmpty())
        Options.Seed = Seed.toULongLong();
    if (const QByteArray Seconds = qgetenv("SOAK_SECONDS"); !Seconds.isEmpty())
        Options.Seconds = Seconds.toDouble();
    Options.Sanitizer = qgetenv("SOAK_SANITIZER") == "1";
    for (qsizetype I = 1; I < Arguments.size(); ++I) {
        const QString& Argument = Arguments[I];
        const bool HasValue = I + 1 < Arguments.size();
        if (Argument == QLatin1String("--program") && HasValue)
            Options.Program = Arguments[++I];
        else if (Argument == QLatin1String("--seed") && HasValue)
            Options.Seed = Arguments[++I].toULongLong();
        else if (Argument == QLatin1String("--seconds") && HasValue)
            Options.Seconds = Arguments[++I].toDouble();
        else if (Argument == QLatin1String("--sanitizer"))
            Options.Sanitizer = true;
        else
            throw std::invalid_argument("unknown argument " + Argument.toStdString());
    }
    if (Options.Program.isEmpty())
        throw std::invalid_argument("--program PATH is needed");
    return Options;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication Application(argc, argv);
    TOptions Options;
    try {
        Options = ReadOptions(Application.arguments());
    } catch (const std::exception& Error) {
        std::fprintf(stderr,
                     "wayland soak: %s\nusage: wayland_soak --program PATH [--seed N] [--seconds S] "
                     "[--sanitizer]\n",
                     Error.what());
        return 2;
    }
    std::printf("wayland soak: seed %llu, %g s, %s%s\n", static_cast<unsigned long long>(Options.Seed),
                Options.Seconds, qPrintable(Options.Program), Options.Sanitizer ? ", sanitizer build" : "");
    std::fflush(stdout);
    TSoak Soak(Options);
    try {
        Soak.Start();
        Soak.Run();
        Soak.Finish();
    } catch (const TFailure& Failure) {
        Soak.Report(stdout);
        Soak.ReportFailure(stdout, Failure.what());
        return 1;
    }
    Soak.Report(stdout);
    std::printf("wayland soak: passed\n");
    return 0;
}
