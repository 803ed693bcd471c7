// A long random session with the real program as a native Wayland client of a headless sway, driven by
// the suite's virtual pointer and keyboard: moves, clicks, drags during which the window changes size,
// the tension changes, or the output changes its mode, scale or transform or sway reloads its settings,
// and typing into the spin box. After each episode, with the button up and the output as it began, the
// window must take a new size and show it, its picture must equal a full paint of the same points, the
// pointer must be free to leave it, and a handle must still follow a drag.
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
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <linux/input-event-codes.h>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>

namespace {

using HandleFinder::TSpot;
using Picture::PanelOrigin;

constexpr QRgb White = Picture::White, Red = Picture::Red, Black = Picture::Black;
// The output as the soak's compositor starts, and where every check finds it again.
const QSize StartOutput(1280, 800);
// The window's size for the checks, and a second one that makes it paint itself afresh.
const QSize CheckSize(500, 420), OtherSize(437, 397);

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

void Pause(int Ms)
{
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

class TSoak
{
public:
    explicit TSoak(const TOptions& Options) : FOptions(Options), FRandom(Options.Seed)
    {
        FPatience = Options.Sanitizer ? 60000 : 20000;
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
            if (FSampled.elapsed() >= 60000)
                Sample();
        }
        Sample();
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
        std::fprintf(Out, "\nwayland soak: %d episodes in %.1f s, %ld actions:", FEpisode,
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
    }

    void ReportFailure(std::FILE* Out, const std::string& Why)
    {
        std::fprintf(Out, "wayland soak: FAILED in episode %d: %s\n", FEpisode, Why.c_str());
        std::fprintf(Out, "wayland soak: reproduce with: SOAK_SEED=%llu SOAK_SECONDS=%g\n",
                     static_cast<unsigned long long>(FOptions.Seed), FOptions.Seconds);
        std::fprintf(Out, "wayland soak: the last actions, oldest first:\n");
        for (const std::string& Line : FRecent)
            std::fprintf(Out, "  %s\n", Line.c_str());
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
    // --- randomness and bookkeeping ---

    int Uniform(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }
    bool Chance(double P) { return std::bernoulli_distribution(P)(FRandom); }

    void Count(const std::string& Name, const std::string& Detail = {})
    {
        ++FActions[Name];
        if (FDragging)
            ++FDuringDrags[Name];
        FRecent.push_back(Name + (Detail.empty() ? "" : " " + Detail) + (FDragging ? " (dragging)" : ""));
        if (FRecent.size() > 40)
            FRecent.pop_front();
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
        long Resident = -1;
        QFile Status(Proc + QStringLiteral("status"));
        if (Status.open(QIODevice::ReadOnly))
            for (const QByteArray& Line : Status.readAll().split('\n'))
                if (Line.startsWith("VmRSS:"))
                    Resident = Line.mid(6).trimmed().split(' ').value(0).toLong();
        const int Descriptors =
            int(QDir(Proc + QStringLiteral("fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
        const TSample S{int(FBegin.elapsed() / 1000), FEpisode, TotalActions(), Resident, Descriptors};
        FSamples.push_back(S);
        std::printf("wayland soak: at %d s: %d episodes, %ld actions, resident %ld kB, %d open descriptors\n",
                    S.Seconds, S.Episode, S.Actions, S.ResidentKb, S.Descriptors);
        std::fflush(stdout);
    }

    // --- the window, as sway has it ---

    bool Locate()
    {
        const QJsonDocument Tree = QJsonDocument::fromJson(Sway({"-t", "get_tree"}));
        QList<QJsonObject> Pending{Tree.object()};
        while (!Pending.isEmpty()) {
            const QJsonObject Candidate = Pending.takeLast();
            if (Candidate.value("pid").toInteger() == FProgram.processId() &&
                Candidate.value("app_id").toString() == QLatin1String("closed-curve")) {
                FNode = Candidate;
                const QRect Outer = RectOf(Candidate.value("rect").toObject());
                FClient = RectOf(Candidate.value("window_rect").toObject()).translated(Outer.topLeft());
                return FClient.isValid();
            }
            for (const char* Children : {"nodes", "floating_nodes"})
                for (const QJsonValue Child : Candidate.value(Children).toArray())
                    Pending << Child.toObject();
        }
        return false;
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
    bool Resize(QSize Size)
    {
        if (!Locate())
            return false;
        // Sway's size for the window counts its title bar too, which its record of the window keeps apart.
        const QSize Frame = RectOf(FNode.value("rect").toObject()).size() - FClient.size() +
                            QSize(0, RectOf(FNode.value("deco_rect").toObject()).height());
        Sway({"[app_id=\"closed-curve\"]", "resize", "set", QString::number(Size.width()), "px",
              QString::number(Size.height()), "px"});
        FWanted = Size - Frame;
        // Only a window wholly on the output can be looked at whole: sway may leave it partly off.
        return WaitFor(
            [&] {
                if (!Locate())
                    return false;
                if (!QRect(QPoint(0, 0), StartOutput).contains(FClient))
                    Sway({"[app_id=\"closed-curve\"]", "move", "absolute", "position", "300", "150"});
                return FClient.size() == FWanted && DrawnWhole();
            },
            FPatience);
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
        FOutput = OutputRect();
        if (!FOutput.isValid() || !FSeat.FitOutput(FOutput.size()) || !Locate()) {
            Count("push after an output change left out: the observer does not fill the output");
            return;
        }
        for (const int Direction : {1, -1}) {
            // Sway's border and title lie around the window too: near an edge they hold the pointer.
            constexpr int Border = 10;
            const bool Reaches = Direction > 0 ? FClient.right() >= FOutput.right() - Border
                                               : FClient.left() <= FOutput.left() + Border;
            if (Reaches)
                continue;
            FSeat.MoveBy(3000 * Direction, 0);
            FSeat.MoveBy(3000 * Direction, 0);
            Count("push after an output change", Direction > 0 ? "right" : "left");
            if (!FSeat.PointerOutside())
                throw TFailure(std::string("with the button up after a drag during which the output changed, "
                                           "the pointer pushed ") +
                               (Direction > 0 ? "right" : "left") + " stays in the window (the window at " +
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
        const QSize Size(Small ? Uniform(20, 150) : Uniform(150, 900),
                         Small ? Uniform(20, 150) : Uniform(150, 700));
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
        FOutputChanged = true;
        if (FDragging)
            FOutputChangedInDrag = true;
        // The observer fills the output again, so that it sees the pointer wherever the window is not.
        FOutput = OutputRect();
        if (FOutput.isValid())
            FSeat.FitOutput(FOutput.size());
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
            // Asked twice where the observer has not the output's size after the first.
            const QStringList First{"output", "HEADLESS-1", "resolution", "1280x800",
                                    "scale",  "1",          "transform",  "normal"};
            Sway(First);
            if (!FSeat.FitOutput(StartOutput)) {
                Sway(First);
                if (!FSeat.FitOutput(StartOutput))
                    throw TFailure("the output did not come back to its first size");
            }
            FOutputChanged = false;
            FOutput = OutputRect();
        }
        if (FProgram.state() == QProcess::NotRunning)
            throw TFailure("the program ended: status " + std::to_string(FProgram.exitCode()));
        // The window answers: it takes a new size and shows it, wholly on the output. Sway keeps a
        // floating window's middle where it was as it changes its size: it is put back in its place after.
        Sway({"[app_id=\"closed-curve\"]", "move", "absolute", "position", "300", "150"});
        if (!Resize(CheckSize))
            throw TFailure(NotResized());
        ++FAnswered;
        Sway({"[app_id=\"closed-curve\"]", "move", "absolute", "position", "300", "150"});
        if (!WaitFor(
                [this] { return Locate() && FClient.topLeft().x() < 320 && FClient.topLeft().y() < 200; },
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
        if (!Reading.Squares || Reading.Squares->empty())
            throw TFailure("no handle can be read from the panel");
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
    int FPatience = 20000;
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

    int FEpisode = 0;
    QElapsedTimer FBegin, FSampled;
    std::map<std::string, long> FActions, FDuringDrags;
    long FDrags = 0, FAnswered = 0, FFullPaints = 0, FFreePointers = 0, FFollowed = 0, FPushesOut = 0;

    struct TSample
    {
        int Seconds, Episode;
        long Actions, ResidentKb;
        int Descriptors;
    };
    std::vector<TSample> FSamples;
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
