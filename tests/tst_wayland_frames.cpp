// How a panel's pictures reach a Wayland compositor, without one: the frame scheduler, the buffer ring
// and the presenter over them, driven by a clock the suite moves by hand and a compositor of its own
// that shows frames at a rate the suite sets, holds and releases buffers as a real one does, and keeps
// the picture it would show, built from each commit's damage.

#include "TestMain.h"
#include "platform/drawing/DisplayList.h"
#include "platform/forms/WaylandBufferRing.h"
#include "platform/forms/WaylandClock.h"
#include "platform/forms/WaylandCompositor.h"
#include "platform/forms/WaylandFrameClock.h"
#include "platform/forms/WaylandFrameScheduler.h"
#include "platform/forms/WaylandPresenter.h"
#include "platform/forms/WritablePages.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TTime = TWaylandClock::TTime;
using TDuration = TWaylandFrameScheduler::TDuration;
using TPainted = TWaylandFrameScheduler::TPainted;

constexpr QSize PanelSize(200, 60);
constexpr uint32_t White = 0xffffffff;
constexpr uint32_t Black = 0xff000000;

TDuration PeriodAt(double Hertz)
{
    return std::chrono::duration_cast<TDuration>(std::chrono::duration<double>(1 / Hertz));
}

double Ms(TDuration D)
{
    return std::chrono::duration<double, std::milli>(D).count();
}

// The picture of move Move: a white field with a black square whose place tells the move.
TDisplayList PictureOf(int Move, QSize Size = PanelSize)
{
    TDisplayList List(Size);
    List.Add({.Kind = TDrawingCall::Clear, .Color = White});
    const int Span = std::max(1, Size.width() - 10);
    List.Add({.Kind = TDrawingCall::Fill,
              .Color = Black,
              .X = Move % Span,
              .Y = 5 + (Move / Span) % std::max(1, Size.height() - 15),
              .Width = 10,
              .Height = 10});
    return List;
}

QImage FullPaint(const TDisplayList& List)
{
    QImage Image(List.Surface(), QImage::Format_RGB32);
    Image.fill(Qt::magenta);
    QPainter Painter(&Image);
    List.Draw(Painter);
    return Image;
}

class TFakeClock final : public TWaylandClock
{
public:
    TTime Now() const override { return FNow; }
    void WakeAt(TTime When, std::function<void()> Then) override
    {
        FWake = When;
        FThen = std::move(Then);
    }
    void Cancel() override { FWake.reset(); }

    // Time goes on to When, with the wakeup on the way where one is due.
    void RunUntil(TTime When)
    {
        while (FWake && *FWake <= When) {
            FNow = std::max(FNow, *FWake);
            FWake.reset();
            std::function<void()> Then = std::move(FThen);
            Then();
        }
        FNow = std::max(FNow, When);
    }

private:
    TTime FNow{};
    std::optional<TTime> FWake;
    std::function<void()> FThen;
};

// A compositor as the program meets it: a buffer attached and committed is the compositor's until it
// lets it go; the frame after a commit shows the surface with the commit's damage taken from its
// buffer, sends the frame callback asked for, answers presentation feedback where it does, and lets go
// of the buffer it showed before.
class TFakeCompositor final : public TWaylandCompositor
{
public:
    struct TCommit
    {
        TTime When;
        int Slot = -1;
        bool AskedFrame = false;
    };

    TListener* Listener = nullptr;
    // How it behaves.
    bool AnswersFeedback = false;
    TDuration StatedRefresh{};
    bool ReleasesOnNextFrame = true;
    // How long before a frame a commit has to come to show in it.
    TDuration Latch{};
    // What it saw.
    std::vector<TCommit> Commits;
    std::vector<std::string> Faults;
    int FeedbackInFlight = 0, MostFeedbackInFlight = 0;
    QImage Screen;
    bool* Destroyed = nullptr;

    ~TFakeCompositor() override
    {
        if (Destroyed)
            *Destroyed = true;
    }

    QImage Buffer(int Slot, QSize Size) override
    {
        if (Held[Slot])
            Faults.push_back("a buffer the compositor holds was made anew");
        auto& Bytes = Memory[Slot];
        Bytes.assign(size_t(Size.width()) * size_t(Size.height()), 0xffff00ff);
        Sizes[Slot] = Size;
        ++Allocations;
        return QImage(reinterpret_cast<uchar*>(Bytes.data()), Size.width(), Size.height(), Size.width() * 4,
                      QImage::Format_RGB32);
    }
    void Attach(int Slot, const QRegion& Damage) override
    {
        if (Held[Slot])
            Faults.push_back("a buffer the compositor holds was attached again");
        DamageRectangles.push_back(Damage.rectCount());
        Attached = Slot;
        PendingDamage = Damage;
    }
    void AskFrame() override { PendingFrame = true; }
    void AskPresentation() override
    {
        ++FeedbackInFlight;
        MostFeedbackInFlight = std::max(MostFeedbackInFlight, FeedbackInFlight);
        PendingFeedback = true;
    }
    void Commit() override
    {
        if (!PendingFrame && !FrameCallback && !Commits.empty())
            Faults.push_back("a commit with no frame callback in flight asked for none");
        FrameCallback = FrameCallback || PendingFrame;
        const TTime Now = Clock ? Clock->Now() : TTime{};
        Commits.push_back({Now, Attached, PendingFrame});
        if (Attached >= 0) {
            Held[Attached] = true;
            Snapshot[Attached] = Memory[Attached];
        }
        Queue.push_back({Now, Attached, PendingDamage, PendingFrame, PendingFeedback});
        PendingFrame = PendingFeedback = false;
        Attached = -1;
    }
    // What the surface had not shown yet never shows, nor does its frame callback come; the buffers it
    // held are let go at the next frame.
    void Unmap() override
    {
        Screen = QImage();
        Queue.clear();
        FrameCallback = false;
        Current = -1;
        LetGo = Held;
    }

    const TFakeClock* Clock = nullptr;
    int Allocations = 0;

    QImage BufferImage(int Slot) const
    {
        return QImage(reinterpret_cast<const uchar*>(Memory[Slot].data()), Sizes[Slot].width(),
                      Sizes[Slot].height(), Sizes[Slot].width() * 4, QImage::Format_RGB32)
            .copy();
    }
    bool IsHeld(int Slot) const { return Held[Slot]; }

    // The compositor's frame at When: what changed since its last frame goes to the screen.
    void Frame(TTime When)
    {
        CheckHeldBuffersUntouched();
        for (int Slot = 0; Slot < Slots; ++Slot)
            if (std::exchange(LetGo[Slot], false) && Held[Slot])
                Release(Slot);
        int Applied = 0, Feedbacks = 0;
        bool Done = false;
        std::vector<int> Replaced;
        auto Commit = Queue.begin();
        for (; Commit != Queue.end() && Commit->When + Latch <= When; ++Commit) {
            Done = Done || Commit->Frame;
            Feedbacks += Commit->Feedback;
            if (Commit->Slot < 0)
                continue;
            ++Applied;
            const QImage Buffer = BufferImage(Commit->Slot);
            if (Screen.size() != Buffer.size()) {
                Screen = Buffer;
            } else {
                QPainter Painter(&Screen);
                for (const QRect& Rect : Commit->Damage)
                    Painter.drawImage(Rect.topLeft(), Buffer, Rect);
            }
            if (Current >= 0 && Current != Commit->Slot)
                Replaced.push_back(Current);
            Current = Commit->Slot;
        }
        Queue.erase(Queue.begin(), Commit);
        if (Applied > 0) {
            CommitsPerFrame.push_back(Applied);
            ShownAt.push_back(When);
        }
        if (ReleasesOnNextFrame)
            for (int Slot : Replaced)
                if (Held[Slot])
                    Release(Slot);
        for (; AnswersFeedback && Feedbacks > 0; --Feedbacks) {
            --FeedbackInFlight;
            Listener->Presented(When, StatedRefresh);
        }
        if (Done) {
            FrameCallback = false;
            Listener->FrameDone(uint32_t(
                std::chrono::duration_cast<std::chrono::milliseconds>(When.time_since_epoch()).count()));
        }
    }

    void Release(int Slot)
    {
        Held[Slot] = false;
        Listener->Released(Slot);
    }

    // A buffer the compositor holds may be read at any time: nothing may draw into it meanwhile.
    void CheckHeldBuffersUntouched()
    {
        for (int Slot = 0; Slot < Slots; ++Slot)
            if (Held[Slot] && Memory[Slot] != Snapshot[Slot])
                Faults.push_back("a buffer the compositor holds was drawn into");
    }

    std::vector<int> CommitsPerFrame;
    std::vector<TTime> ShownAt;
    std::vector<int> DamageRectangles; // of each attach

private:
    std::array<std::vector<uint32_t>, Slots> Memory, Snapshot;
    std::array<QSize, Slots> Sizes;
    std::array<bool, Slots> Held{}, LetGo{};
    int Attached = -1, Current = -1;
    QRegion PendingDamage;
    bool PendingFrame = false, PendingFeedback = false, FrameCallback = false;
    struct TQueued
    {
        TTime When;
        int Slot;
        QRegion Damage;
        bool Frame, Feedback;
    };
    // Committed, not yet shown.
    std::vector<TQueued> Queue;
};

// A presenter's panel gets its surfaces from the fake compositor, on Time; Made is the latest one.
TWaylandPresenter::TSurfaceMaker FakeSurfaces(TFakeClock& Time, TFakeCompositor*& Made)
{
    return [&Time, &Made](QWidget&,
                          TWaylandCompositor::TListener& Listener) -> std::unique_ptr<TWaylandCompositor> {
        auto Fake = std::make_unique<TFakeCompositor>();
        Fake->Listener = &Listener;
        Fake->Clock = &Time;
        Made = Fake.get();
        return Fake;
    };
}

// The scheduler and the ring over the fake compositor, as the presenter puts them together, with the
// move each paint painted.
struct TRig final : TWaylandCompositor::TListener
{
    explicit TRig(TDuration Period)
        : Ring(Compositor), Scheduler(
                                Clock, Compositor, [this] { return Paint(); }, Period)
    {
        Compositor.Listener = this;
        Compositor.Clock = &Clock;
    }

    TPainted Paint()
    {
        Frame = PictureOf(Move);
        Painted.push_back(Move);
        PaintedAt.push_back(Clock.Now());
        return Ring.Show(Frame);
    }

    // A callback reaches the program up to CallbackLate after its frame, as the compositor draws the
    // frame first and the program is woken some time after.
    void FrameDone(uint32_t Millisecond) override
    {
        CallbackMillisecond = Millisecond;
        if (CallbackLate == TDuration::zero()) {
            Scheduler.FrameDone(Millisecond);
            return;
        }
        const auto Late = std::uniform_int_distribution<TDuration::rep>(0, CallbackLate.count())(Random);
        CallbackDue = Clock.Now() + TDuration(Late);
    }
    // Hands the callback on, where one is due by When.
    void DeliverCallback(TTime When)
    {
        if (!CallbackDue || *CallbackDue > When)
            return;
        Clock.RunUntil(*CallbackDue);
        CallbackDue.reset();
        Scheduler.FrameDone(CallbackMillisecond);
    }
    void Released(int Slot) override
    {
        Ring.Released(Slot);
        Scheduler.BufferFree();
    }
    void Presented(TTime When, std::chrono::nanoseconds Refresh) override
    {
        Scheduler.Presented(When, Refresh);
    }
    void Discarded() override { Scheduler.Discarded(); }

    TDuration CallbackLate{};
    std::optional<TTime> CallbackDue;
    uint32_t CallbackMillisecond = 0;
    std::mt19937 Random{23};
    TFakeClock Clock;
    TFakeCompositor Compositor;
    TWaylandBufferRing Ring;
    TDisplayList Frame{QSize()};
    int Move = 0;
    std::vector<int> Painted;
    std::vector<TTime> PaintedAt;
    TWaylandFrameScheduler Scheduler;
};

QString Faults(const TFakeCompositor& Compositor)
{
    QStringList Lines;
    for (const std::string& F : Compositor.Faults)
        Lines << QString::fromStdString(F);
    Lines.removeDuplicates();
    return Lines.join(QStringLiteral("; "));
}

// The ring alone over the fake compositor, which hands it back the buffers it lets go of.
struct TRingRig final : TWaylandCompositor::TListener
{
    TRingRig() { Compositor.Listener = this; }
    void FrameDone(uint32_t) override {}
    void Released(int Slot) override { Ring.Released(Slot); }
    void Presented(TTime, std::chrono::nanoseconds) override {}
    void Discarded() override {}
    TFakeCompositor Compositor;
    TWaylandBufferRing Ring{Compositor};
};

// A window with a widget inside it, which is what gets a surface of its own.
struct TWindowWithPanel
{
    TWindowWithPanel()
    {
        Window.resize(300, 120);
        Panel = new QWidget(&Window);
        Panel->setGeometry(10, 10, PanelSize.width(), PanelSize.height());
    }
    QWidget Window;
    QWidget* Panel;
};

// Of the whole pages of Bytes from From on, the share the system holds in memory.
double ShareInMemory(const unsigned char* From, size_t Bytes)
{
    const size_t Page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t Start = (uintptr_t(From) + Page - 1) / Page * Page,
                    End = (uintptr_t(From) + Bytes) / Page * Page;
    if (End <= Start)
        return NAN;
    std::vector<unsigned char> Resident((End - Start) / Page);
    if (mincore(reinterpret_cast<void*>(Start), End - Start, Resident.data()) != 0)
        return NAN;
    return double(std::count_if(Resident.begin(), Resident.end(), [](unsigned char R) { return R & 1; })) /
           double(Resident.size());
}

// Fresh shared memory, as a compositor's buffers are: none of its pages in memory yet.
struct TFreshMemory
{
    explicit TFreshMemory(size_t Bytes) : Bytes(Bytes)
    {
        File = memfd_create("tst_wayland_frames", MFD_CLOEXEC);
        if (File >= 0 && ftruncate(File, off_t(Bytes)) == 0)
            Address = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, File, 0);
    }
    ~TFreshMemory()
    {
        if (Address != MAP_FAILED)
            munmap(Address, Bytes);
        if (File >= 0)
            close(File);
    }
    unsigned char* Data() const
    {
        return Address == MAP_FAILED ? nullptr : static_cast<unsigned char*>(Address);
    }
    size_t Bytes;
    int File = -1;
    void* Address = MAP_FAILED;
};

} // namespace

class TestWaylandFrames : public QObject
{
    Q_OBJECT

private slots:
    // A steady drag at every move rate and refresh rate: one commit per shown frame, every frame, each
    // with the newest move that came before its deadline. The compositor tells its frames by their
    // callbacks alone (headless sway), or by presentation times too, or shows them slower than it says.
    void aDragCommitsOncePerFrame_data()
    {
        QTest::addColumn<double>("ScreenHz"); // the screen's rate as the toolkit reports it
        QTest::addColumn<double>("FramesHz"); // the rate frames really come at
        QTest::addColumn<double>("StatedHz"); // in presentation feedback; 0: none answered
        QTest::addColumn<double>("MovesPerSecond");
        QTest::addColumn<double>("LatchMs");        // how long before its frame the compositor needs a commit
        QTest::addColumn<double>("CallbackLateMs"); // the most a frame callback reaches the program late

        QTest::newRow("60 Hz, 1000 moves a second") << 60.0 << 60.0 << 0.0 << 1000.0 << 0.0 << 0.0;
        QTest::newRow("60 Hz, 8000 moves a second") << 60.0 << 60.0 << 0.0 << 8000.0 << 0.0 << 0.0;
        QTest::newRow("240 Hz, 1000 moves a second") << 240.0 << 240.0 << 0.0 << 1000.0 << 0.0 << 0.0;
        QTest::newRow("240 Hz, 8000 moves a second") << 240.0 << 240.0 << 0.0 << 8000.0 << 0.0 << 0.0;
        QTest::newRow("144 Hz, 1000 moves a second") << 144.0 << 144.0 << 0.0 << 1000.0 << 0.0 << 0.0;
        QTest::newRow("60 Hz with presentation times") << 60.0 << 60.0 << 60.0 << 1000.0 << 0.0 << 0.0;
        QTest::newRow("the screen says 60 Hz, the compositor 240 Hz and shows them")
            << 60.0 << 240.0 << 240.0 << 1000.0 << 0.0 << 0.0;
        QTest::newRow("240 Hz stated, frames 5 ms apart") << 240.0 << 200.0 << 240.0 << 1000.0 << 0.0 << 0.0;
        QTest::newRow("240 Hz stated, frames 5 ms apart, 8000 moves a second")
            << 240.0 << 200.0 << 240.0 << 8000.0 << 0.0 << 0.0;
        // The margin before the frame is learnt from the frames missed.
        QTest::newRow("60 Hz, commits needed 4.5 ms before the frame")
            << 60.0 << 60.0 << 0.0 << 1000.0 << 4.5 << 0.0;
        QTest::newRow("240 Hz, commits needed 1.5 ms before the frame")
            << 240.0 << 240.0 << 0.0 << 1000.0 << 1.5 << 0.0;
        QTest::newRow("240 Hz stated, frames 5 ms apart, commits needed 2 ms before")
            << 240.0 << 200.0 << 240.0 << 1000.0 << 2.0 << 0.0;
        // Callbacks alone, each woken late by up to 2 ms: frames are reckoned from the earliest.
        QTest::newRow("60 Hz, callbacks up to 2 ms late, commits needed 0.5 ms before")
            << 60.0 << 60.0 << 0.0 << 1000.0 << 0.5 << 2.0;
        QTest::newRow("240 Hz, callbacks up to 1 ms late, commits needed 0.3 ms before")
            << 240.0 << 240.0 << 0.0 << 1000.0 << 0.3 << 1.0;
    }

    void aDragCommitsOncePerFrame()
    {
        QFETCH(double, ScreenHz);
        QFETCH(double, FramesHz);
        QFETCH(double, StatedHz);
        QFETCH(double, MovesPerSecond);
        QFETCH(double, LatchMs);
        QFETCH(double, CallbackLateMs);

        TRig Rig(PeriodAt(60));
        Rig.CallbackLate =
            std::chrono::duration_cast<TDuration>(std::chrono::duration<double, std::milli>(CallbackLateMs));
        Rig.Compositor.Latch =
            std::chrono::duration_cast<TDuration>(std::chrono::duration<double, std::milli>(LatchMs));
        Rig.Scheduler.SetPeriod(PeriodAt(ScreenHz));
        Rig.Compositor.AnswersFeedback = StatedHz > 0;
        Rig.Compositor.StatedRefresh = StatedHz > 0 ? PeriodAt(StatedHz) : TDuration{};
        const TDuration FramePeriod = PeriodAt(FramesHz);
        const TDuration MoveEvery = PeriodAt(MovesPerSecond);
        const TTime Start = Rig.Clock.Now() + 1ms;
        const TTime End = Start + 2s;
        // The frames come on their own rhythm, a little off the moves'.
        TTime NextFrame = Start + FramePeriod / 3;
        TTime NextMove = Start;
        std::vector<std::pair<TTime, int>> Sent;
        while (NextMove < End) {
            Rig.DeliverCallback(std::min(NextFrame, NextMove));
            if (NextFrame <= NextMove) {
                Rig.Clock.RunUntil(NextFrame);
                Rig.Compositor.Frame(NextFrame);
                NextFrame += FramePeriod;
            } else {
                Rig.Clock.RunUntil(NextMove);
                ++Rig.Move;
                Sent.emplace_back(NextMove, Rig.Move);
                Rig.Scheduler.Changed();
                NextMove += MoveEvery;
            }
        }
        QVERIFY2(Rig.Compositor.Faults.empty(), qPrintable(Faults(Rig.Compositor)));

        // After the first few frames, while the rhythm and the margin are learnt: every frame shows a
        // commit, one, but for a frame missed now and then (one in thirty at most) as the margin tries less.
        const TFakeCompositor& C = Rig.Compositor;
        const int Frames = int(std::floor((End - Start) / FramePeriod));
        const int Settled = 12;
        QVERIFY2(
            int(C.ShownAt.size()) >= Frames - Settled - Frames / 30,
            qPrintable(QString("%1 frames showed a new picture, of %2").arg(C.ShownAt.size()).arg(Frames)));
        int Most = 0;
        for (size_t I = Settled; I < C.CommitsPerFrame.size(); ++I)
            Most = std::max(Most, C.CommitsPerFrame[I]);
        QVERIFY2(Most == 1, qPrintable(QString("%1 commits in one frame").arg(Most)));
        int Missed = 0;
        double Longest = 0;
        for (size_t I = Settled + 1; I < C.ShownAt.size(); ++I) {
            const double Gap = Ms(C.ShownAt[I] - C.ShownAt[I - 1]);
            Missed += Gap > 1.5 * Ms(FramePeriod);
            Longest = std::max(Longest, Gap);
        }
        QVERIFY2(
            Missed <= Frames / 30 && Longest < 2.5 * Ms(FramePeriod),
            qPrintable(
                QString("%1 frames without a new picture, the longest wait %2 ms").arg(Missed).arg(Longest)));
        // Each paint went just before the frame it reached: its move is no older than half a frame there,
        // but for the paints that missed their frame.
        int Stale = 0;
        for (size_t I = Settled; I < Rig.PaintedAt.size(); ++I) {
            const TTime Painted = Rig.PaintedAt[I];
            const auto Shown = std::lower_bound(C.ShownAt.begin(), C.ShownAt.end(), Painted);
            if (Shown == C.ShownAt.end())
                break;
            Stale += *Shown - Painted > FramePeriod / 2 + 100us;
        }
        QVERIFY2(Stale <= Frames / 30,
                 qPrintable(QString("%1 paints more than half a frame before theirs").arg(Stale)));
        // And in the middle no earlier than the compositor needs, a margin of a millisecond or two more,
        // however late the callbacks that tell the frames' rhythm come.
        std::vector<double> Leads;
        for (size_t I = Settled; I < Rig.PaintedAt.size(); ++I) {
            const auto Shown = std::lower_bound(C.ShownAt.begin(), C.ShownAt.end(), Rig.PaintedAt[I]);
            if (Shown != C.ShownAt.end())
                Leads.push_back(Ms(*Shown - Rig.PaintedAt[I]));
        }
        std::nth_element(Leads.begin(), Leads.begin() + Leads.size() / 2, Leads.end());
        const double MedianLead = Leads.empty() ? 0 : Leads[Leads.size() / 2];
        QVERIFY2(MedianLead <= std::max(1.5, LatchMs + 1.0),
                 qPrintable(QString("the median paint went %1 ms before its frame").arg(MedianLead)));
        // Feedback is asked for a few frames at a time, answered or not.
        QVERIFY2(C.MostFeedbackInFlight <= 3,
                 qPrintable(QString("%1 presentation feedbacks in flight").arg(C.MostFeedbackInFlight)));
    }

    // Frames slower than the screen's rate for a while, then at its rate again: the period follows them
    // there and back.
    void theFramePeriodFollowsSlowerFramesAndBack()
    {
        TFrameClock Clock(PeriodAt(60));
        TTime When{};
        for (int Frame = 0; Frame < 60; ++Frame)
            Clock.Shown(When += 22ms);
        QVERIFY2(Ms(Clock.Period()) > 20, qPrintable(QString("a period of %1 ms").arg(Ms(Clock.Period()))));
        for (const auto Interval : {30ms, 40ms})
            for (int Frame = 0; Frame < 60; ++Frame)
                Clock.Shown(When += Interval);
        for (int Frame = 0; Frame < 60; ++Frame)
            Clock.Shown(When += PeriodAt(60));
        QVERIFY2(std::abs(Ms(Clock.Period()) - Ms(PeriodAt(60))) < 0.2,
                 qPrintable(QString("a period of %1 ms").arg(Ms(Clock.Period()))));
    }

    // Callbacks that reach the program late by up to 2 ms, each by its own amount: the frames are
    // reckoned from the earliest, so that the next deadline is not put off by the last callback's delay.
    void framesAreReckonedFromTheEarliestCallbacks()
    {
        const TDuration Period = PeriodAt(60);
        TFrameClock Clock(Period);
        std::mt19937 Random(23);
        std::uniform_int_distribution<int> Late(0, 2000);
        const TTime Start = TTime{} + 1s;
        std::vector<double> Errors;
        for (int Frame = 0; Frame < 240; ++Frame) {
            const TTime Began = Start + Frame * Period;
            const TTime Called = Began + std::chrono::microseconds(Late(Random));
            Clock.CalledBack(Called);
            if (Frame >= 60)
                Errors.push_back(std::abs(Ms(*Clock.NextFrame(Called) - (Began + Period))));
        }
        std::sort(Errors.begin(), Errors.end());
        const double Worst = Errors[Errors.size() * 9 / 10];
        QVERIFY2(Worst < 0.5,
                 qPrintable(QString("the next frame reckoned %1 ms off, one time in ten").arg(Worst)));
    }

    // Whether a paint reached the frame it went for is told by the compositor's time of the frame that
    // showed it, in whole milliseconds, not by when its callback reached the program: a callback woken
    // late by most of a frame is no frame missed, and the margin does not grow for it.
    void aLateCallbackIsNoFrameMissed_data()
    {
        QTest::addColumn<double>("Hertz");
        QTest::addColumn<double>("CallbackLateMs"); // the most a callback reaches the program late
        QTest::addColumn<int>("MissedEvery");       // one frame in so many missed; 0: none
        QTest::addColumn<bool>("MarginGrows");

        QTest::newRow("240 Hz, callbacks up to 3.5 ms late, none missed") << 240.0 << 3.5 << 0 << false;
        QTest::newRow("60 Hz, callbacks up to 12 ms late, none missed") << 60.0 << 12.0 << 0 << false;
        QTest::newRow("240 Hz, prompt callbacks, one in five missed") << 240.0 << 0.3 << 5 << true;
        QTest::newRow("240 Hz, callbacks up to 3.5 ms late, one in five missed") << 240.0 << 3.5 << 5 << true;
        QTest::newRow("60 Hz, callbacks up to 12 ms late, one in five missed") << 60.0 << 12.0 << 5 << true;
    }

    void aLateCallbackIsNoFrameMissed()
    {
        QFETCH(double, Hertz);
        QFETCH(double, CallbackLateMs);
        QFETCH(int, MissedEvery);
        QFETCH(bool, MarginGrows);

        const TDuration Period = PeriodAt(Hertz);
        TFrameClock Clock(Period);
        const TDuration Start = Clock.Margin();
        std::mt19937 Random(23);
        std::uniform_int_distribution<int> Late(50, int(CallbackLateMs * 1000));
        const TTime First = TTime{} + 1s + 300us;
        for (int Frame = 0; Frame < 200; ++Frame) {
            const TTime Aimed = First + (Frame + 1) * Period;
            const TTime Shown = MissedEvery > 0 && Frame % MissedEvery == 0 ? Aimed + Period : Aimed;
            const TTime Received = Shown + std::chrono::microseconds(Late(Random));
            const auto Millisecond = uint32_t(
                std::chrono::duration_cast<std::chrono::milliseconds>(Shown.time_since_epoch()).count());
            Clock.Reached(Aimed, Clock.FrameTime(Millisecond, Received));
        }
        if (MarginGrows)
            QVERIFY2(Clock.Margin() > Start,
                     qPrintable(QString("a margin of %1 ms after frames missed").arg(Ms(Clock.Margin()))));
        else
            QVERIFY2(Clock.Margin() <= Start,
                     qPrintable(QString("a margin of %1 ms, from %2, with no frame missed")
                                    .arg(Ms(Clock.Margin()))
                                    .arg(Ms(Start))));
    }

    // After a pause, the first move goes at once; one more commit may follow for the same frame, no more.
    void aMoveAfterAPauseGoesAtOnce()
    {
        TRig Rig(PeriodAt(60));
        Rig.Clock.RunUntil(TTime{} + 1s);
        ++Rig.Move;
        Rig.Scheduler.Changed();
        QCOMPARE(Rig.Compositor.Commits.size(), size_t(1));
        QVERIFY(Rig.Compositor.Commits[0].AskedFrame);
        for (int I = 0; I < 20; ++I) {
            Rig.Clock.RunUntil(Rig.Clock.Now() + 1ms);
            ++Rig.Move;
            Rig.Scheduler.Changed();
        }
        QCOMPARE(Rig.Compositor.Commits.size(), size_t(1));
        // The frame callback tells the rhythm: the newest move goes at the next frame's deadline.
        Rig.Compositor.Frame(Rig.Clock.Now());
        QCOMPARE(Rig.Compositor.Commits.size(), size_t(1));
        const TTime Frame = Rig.Clock.Now();
        Rig.Clock.RunUntil(Frame + PeriodAt(60));
        QCOMPARE(Rig.Compositor.Commits.size(), size_t(2));
        QCOMPARE(Rig.Painted.back(), Rig.Move);
        const double Before = Ms(Frame + PeriodAt(60) - Rig.Compositor.Commits.back().When);
        QVERIFY2(Before > 0 && Before <= 4.0,
                 qPrintable(QString("painted %1 ms before the frame").arg(Before)));
    }

    // A change after a frame's deadline, when that deadline found nothing to paint: where it still
    // reaches the frame it goes at once, its one commit; too close to the frame it goes at the next
    // frame's deadline; before the deadline it waits for it, merging the changes on the way.
    void aLateChangeGoesOnceWhereItStillReachesTheFrame_data()
    {
        QTest::addColumn<double>("BeforeFrameMs");
        QTest::addColumn<double>("CommitBeforeFrameMs"); // when the frame's one commit goes; 0: none
        QTest::addColumn<bool>("ShowsTheFirstChange");   // the commit has the first change, not a later one

        // The margin is 2 ms; a commit made at once needs a quarter of a millisecond less.
        QTest::newRow("before the deadline: at the deadline") << 6.0 << 2.0 << false;
        QTest::newRow("after the deadline, still in time: at once") << 1.9 << 1.9 << true;
        QTest::newRow("after the deadline, just in time: at once") << 1.8 << 1.8 << true;
        QTest::newRow("too late for the frame: at the next one's deadline") << 1.7 << 0.0 << false;
    }

    void aLateChangeGoesOnceWhereItStillReachesTheFrame()
    {
        QFETCH(double, BeforeFrameMs);
        QFETCH(double, CommitBeforeFrameMs);
        QFETCH(bool, ShowsTheFirstChange);
        const auto FromMs = [](double M) {
            return std::chrono::duration_cast<TDuration>(std::chrono::duration<double, std::milli>(M));
        };

        // The rhythm learnt from a few frames, each with a change well before its deadline; then a frame
        // with nothing to paint.
        const TDuration Period = PeriodAt(60);
        TRig Rig(Period);
        TTime Frame = Rig.Clock.Now() + 1s;
        for (int I = 0; I < 6; ++I, Frame += Period) {
            Rig.Clock.RunUntil(Frame - 8ms);
            ++Rig.Move;
            Rig.Scheduler.Changed();
            Rig.Clock.RunUntil(Frame);
            Rig.Compositor.Frame(Frame);
        }
        Frame += Period;
        Rig.Clock.RunUntil(Frame);
        Rig.Compositor.Frame(Frame);
        Frame += Period;

        const size_t Before = Rig.Compositor.Commits.size();
        const TTime First = Frame - FromMs(BeforeFrameMs);
        Rig.Clock.RunUntil(First);
        const int FirstMove = ++Rig.Move;
        Rig.Scheduler.Changed();
        for (TTime When = First + 100us; When < Frame; When += 100us) {
            Rig.Clock.RunUntil(When);
            ++Rig.Move;
            Rig.Scheduler.Changed();
        }
        Rig.Clock.RunUntil(Frame);
        Rig.Compositor.Frame(Frame);
        QVERIFY2(Rig.Compositor.Faults.empty(), qPrintable(Faults(Rig.Compositor)));
        const std::vector<TFakeCompositor::TCommit>& Commits = Rig.Compositor.Commits;
        if (CommitBeforeFrameMs == 0) {
            QCOMPARE(Commits.size(), Before);
            const int Newest = Rig.Move;
            Rig.Clock.RunUntil(Frame + Period);
            Rig.Compositor.Frame(Frame + Period);
            QCOMPARE(Commits.size(), Before + 1);
            QVERIFY(Rig.Compositor.ShownAt.back() == Frame + Period);
            QCOMPARE(Rig.Painted.back(), Newest);
            return;
        }
        QCOMPARE(Commits.size(), Before + 1);
        QVERIFY(Rig.Compositor.ShownAt.back() == Frame);
        const double Went = Ms(Frame - Commits.back().When);
        QVERIFY2(std::abs(Went - CommitBeforeFrameMs) < 0.05,
                 qPrintable(QString("the commit went %1 ms before the frame").arg(Went)));
        QCOMPARE(Rig.Painted.back() == FirstMove, ShowsTheFirstChange);
    }

    // The compositor holds every buffer until the frame after the next, or longer: the paint waits, and
    // goes on as soon as one comes free, with the newest picture.
    void aReleasedBufferResumesPainting()
    {
        TRig Rig(PeriodAt(60));
        Rig.Compositor.ReleasesOnNextFrame = false;
        TTime Now = Rig.Clock.Now() + 1s;
        for (int Frame = 0; Frame < 6; ++Frame) {
            for (int I = 0; I < 16; ++I) {
                Now += 1ms;
                Rig.Clock.RunUntil(Now);
                ++Rig.Move;
                Rig.Scheduler.Changed();
            }
            Rig.Compositor.Frame(Now);
        }
        QVERIFY2(Rig.Compositor.Faults.empty(), qPrintable(Faults(Rig.Compositor)));
        const size_t Held = Rig.Compositor.Commits.size();
        QCOMPARE(Held, size_t(TWaylandCompositor::Slots));
        const int Last = Rig.Move;
        Rig.Compositor.Release(0);
        Rig.Clock.RunUntil(Now + 40ms);
        QCOMPARE(Rig.Compositor.Commits.size(), Held + 1);
        QCOMPARE(Rig.Painted.back(), Last);
        QCOMPARE(Rig.Compositor.Commits.back().Slot, 0);
    }

    // What the compositor shows, and every buffer it is handed, is exactly a full paint of the picture,
    // whichever buffer a frame goes into and however long the compositor holds the others; a buffer it
    // holds is never drawn into or handed out again, and a new size shows in a buffer of that size.
    void buffersShowFullPaints_data()
    {
        QTest::addColumn<QList<int>>(
            "Steps"); // a move (>= 0), a release of slot -1 - n, or a new size (-100 - width)
        QTest::newRow("released each frame") << QList<int>{1, -1, 2, -2, 3, -1, 4, -2, 5};
        QTest::newRow("the one on the screen comes back first") << QList<int>{1, 2, -1, 3, -2, 4};
        QTest::newRow("every buffer held") << QList<int>{1, 2, 3, 4, 5, -2, 6, -1, 7};
        QTest::newRow("a back buffer three pictures old") << QList<int>{10, 50, 90, -1, 130, -2, 170, -3, 20};
        QTest::newRow("a new size, larger") << QList<int>{1, -1, 2, -2, -100 - 260, 3, -1, 4};
        QTest::newRow("a new size, smaller, while one is held")
            << QList<int>{1, 2, -1, -100 - 120, 3, -2, 4, -1, 5};
        QTest::newRow("sizes back and forth")
            << QList<int>{1, -1, -100 - 150, 2, -100 - 200, 3, -2, 4, -1, -100 - 150, 5};
    }

    void buffersShowFullPaints()
    {
        QFETCH(QList<int>, Steps);
        TRingRig Rig;
        TFakeCompositor& Compositor = Rig.Compositor;
        TWaylandBufferRing& Ring = Rig.Ring;
        Compositor.ReleasesOnNextFrame = false;
        QSize Size = PanelSize;
        for (int Step : Steps) {
            if (Step <= -100) {
                Size = QSize(-100 - Step, PanelSize.height() + 10);
                continue;
            }
            if (Step < 0) {
                if (Compositor.IsHeld(-1 - Step))
                    Compositor.Release(-1 - Step);
                continue;
            }
            TDisplayList Frame = PictureOf(Step, Size);
            const QImage Expected = FullPaint(Frame);
            const size_t Before = Compositor.Commits.size();
            const TPainted Painted = Ring.Show(Frame);
            if (Painted == TPainted::NoBuffer) {
                for (int Slot = 0; Slot < TWaylandCompositor::Slots; ++Slot)
                    QVERIFY2(Compositor.IsHeld(Slot), "no buffer while one was free");
                continue;
            }
            QCOMPARE(Painted, TPainted::Attached);
            Compositor.AskFrame();
            Compositor.Commit();
            QCOMPARE(Compositor.Commits.size(), Before + 1);
            Compositor.Frame({});
            QVERIFY2(Compositor.Faults.empty(), qPrintable(Faults(Compositor)));
            const int Slot = Compositor.Commits.back().Slot;
            QCOMPARE(Compositor.BufferImage(Slot).size(), Size);
            QVERIFY2(Compositor.BufferImage(Slot) == Expected,
                     qPrintable(QString("the buffer of move %1 is no full paint of it").arg(Step)));
            QVERIFY2(Compositor.Screen == Expected,
                     qPrintable(QString("the screen at move %1 is no full paint of it").arg(Step)));
        }
    }

    // A change all over a large surface reaches the compositor in no more rectangles than a compositor such
    // as wlroots keeps as they are (it repaints the bounding box of more than 20), and the screen still
    // shows the full paint of each picture.
    void aChangeAllOverIsToldInFewRectangles()
    {
        TRingRig Rig;
        TFakeCompositor& Compositor = Rig.Compositor;
        TWaylandBufferRing& Ring = Rig.Ring;
        const QSize Size(1920, 1080);
        // Forty squares over the whole surface, each a pixel further right at each move.
        const auto Scattered = [&](int Move) {
            TDisplayList List(Size);
            List.Add({.Kind = TDrawingCall::Clear, .Color = White});
            for (int I = 0; I < 40; ++I)
                List.Add({.Kind = TDrawingCall::Fill,
                          .Color = Black,
                          .X = (I * 467) % (Size.width() - 30) + Move,
                          .Y = (I * 263) % (Size.height() - 20),
                          .Width = 10,
                          .Height = 10});
            return List;
        };
        for (int Move = 0; Move < 6; ++Move) {
            TDisplayList Frame = Scattered(Move);
            const QImage Expected = FullPaint(Frame);
            QCOMPARE(Ring.Show(Frame), TPainted::Attached);
            Compositor.AskFrame();
            Compositor.Commit();
            Compositor.Frame({});
            QVERIFY2(Compositor.Faults.empty(), qPrintable(Faults(Compositor)));
            QVERIFY2(Compositor.Screen == Expected, qPrintable(QString("the screen at move %1").arg(Move)));
            QVERIFY2(Compositor.DamageRectangles.back() <= 20,
                     qPrintable(QString("move %1 was told in %2 rectangles")
                                    .arg(Move)
                                    .arg(Compositor.DamageRectangles.back())));
        }
    }

    // A new size goes into a buffer the compositor has let go of, in the memory it had; one it holds
    // stays as it is until it lets it go.
    void aNewSizeReusesFreeBuffers()
    {
        TRingRig Rig;
        TFakeCompositor& Compositor = Rig.Compositor;
        TWaylandBufferRing& Ring = Rig.Ring;
        for (int Width = 100; Width < 160; Width += 3) {
            TDisplayList Frame = PictureOf(Width, QSize(Width, 50));
            QCOMPARE(Ring.Show(Frame), TPainted::Attached);
            Compositor.AskFrame();
            Compositor.Commit();
            Compositor.Frame({});
        }
        QVERIFY2(Compositor.Faults.empty(), qPrintable(Faults(Compositor)));
        QCOMPARE(Compositor.Allocations, 20);
        QVERIFY(Ring.Shows(QSize(157, 50)));
        // Two buffers took turns: the compositor let go of each a frame later.
        int Slots = 0;
        for (int Slot = 0; Slot < TWaylandCompositor::Slots; ++Slot)
            Slots += !Compositor.BufferImage(Slot).isNull();
        QCOMPARE(Slots, 2);
    }

    // Hidden, the widget's surface goes with its window's; shown again, it gets a new one. A tension
    // change is paced as a move: any number of them in a frame make one commit.
    // A new size is painted by Qt into its window's buffer, with the rest of the window, while the
    // widget's surface steps aside; the next change brings the surface back at the new size.
    void aNewSizeIsPaintedInTheWindowsBufferUntilTheNextChange()
    {
        struct TPresentedPanel final : QWidget
        {
            using QWidget::QWidget;
            void paintEvent(QPaintEvent* Event) override
            {
                QPainter Painter(this);
                Presenter->Paint(Painter, Event->region());
            }
            TWaylandPresenter* Presenter = nullptr;
        };
        QWidget Window;
        Window.resize(300, 120);
        auto* Panel = new TPresentedPanel(&Window);
        Panel->setGeometry(10, 10, PanelSize.width(), PanelSize.height());
        TFakeCompositor* Compositor = nullptr;
        auto Clock = std::make_unique<TFakeClock>();
        TFakeClock& Time = *Clock;
        int Move = 0;
        TWaylandPresenter Presenter(
            *Panel, [&](TDisplayList& List) { List = PictureOf(Move, Panel->size()); },
            FakeSurfaces(Time, Compositor), std::move(Clock));
        Panel->Presenter = &Presenter;
        const auto InTheWindowsBuffer = [&] {
            const auto* Buffer = dynamic_cast<const QImage*>(Window.backingStore()->paintDevice());
            return Buffer ? Buffer->copy(Panel->geometry()).convertToFormat(QImage::Format_RGB32) : QImage();
        };
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        Time.RunUntil(Time.Now() + 1s);
        Presenter.Repaint();
        QVERIFY(Compositor);
        TTime Frame = Time.Now() + 2ms;
        Time.RunUntil(Frame);
        Compositor->Frame(Frame);
        QVERIFY2(Compositor->Screen == FullPaint(PictureOf(Move, PanelSize)), "the surface did not show");

        for (const QSize Size : {QSize(180, 50), QSize(240, 70)}) {
            // A change on its way to the next frame, its callback asked for, when the new size comes.
            ++Move;
            Presenter.Repaint();
            Time.RunUntil(Frame + PeriodAt(60) - 500us);
            const size_t Commits = Compositor->Commits.size();
            QVERIFY(Compositor->Commits.back().AskedFrame);
            Panel->resize(Size);
            Window.repaint();
            QVERIFY2(InTheWindowsBuffer() == FullPaint(PictureOf(Move, Size)),
                     "the window's buffer does not show the new size's picture");
            QVERIFY2(Compositor->Screen.isNull(), "the surface stayed over the window's new picture");

            // The frame that would have shown that change shows nothing of the surface; the next change
            // goes for the frame after.
            ++Move;
            Presenter.Repaint();
            Frame += PeriodAt(60);
            Time.RunUntil(Frame);
            Compositor->Frame(Frame);
            Frame += PeriodAt(60);
            Time.RunUntil(Frame);
            Compositor->Frame(Frame);
            QCOMPARE(Compositor->Commits.size(), Commits + 1);
            QVERIFY2(Compositor->Faults.empty(), qPrintable(Faults(*Compositor)));
            QVERIFY2(Compositor->Screen == FullPaint(PictureOf(Move, Size)),
                     "the surface did not come back at the new size");
        }
    }

    // Memory about to be painted whole comes in before the paint, untouched: every whole page of the
    // range in memory, its bytes as they were, and none of the pages it holds only in part.
    void memoryToPaintComesInBeforeThePaint_data()
    {
        QTest::addColumn<size_t>("Offset");
        QTest::addColumn<size_t>("Bytes");
        const size_t Page = size_t(sysconf(_SC_PAGESIZE));
        QTest::newRow("a few pages") << size_t(0) << 3 * Page;
        QTest::newRow("a 3840 x 2160 buffer") << size_t(0) << size_t(3840) * 2160 * 4;
        QTest::newRow("from within a page to within another") << Page / 2 << 40 * Page;
        QTest::newRow("a 3840 x 2160 buffer's rows but the first")
            << size_t(3840) * 4 << size_t(3840) * 2159 * 4;
    }

    void memoryToPaintComesInBeforeThePaint()
    {
        QFETCH(size_t, Offset);
        QFETCH(size_t, Bytes);
        const size_t Page = size_t(sysconf(_SC_PAGESIZE));
        TFreshMemory Memory((Offset + Bytes + Page - 1) / Page * Page + Page);
        QVERIFY(Memory.Data());
        QCOMPARE(ShareInMemory(Memory.Data(), Memory.Bytes), 0.0);
        // A page written before keeps what it holds.
        unsigned char* const From = Memory.Data() + Offset;
        const size_t Marked = (Offset + Page - 1) / Page * Page;
        Memory.Data()[Marked] = 0x5a;
        MakeWritable(From, Bytes);
        QCOMPARE(ShareInMemory(From, Bytes), 1.0);
        QCOMPARE(Memory.Data()[Marked], 0x5a);
        if (Offset % Page != 0)
            QCOMPARE(ShareInMemory(Memory.Data(), Page), 0.0);
        QCOMPARE(ShareInMemory(Memory.Data() + Memory.Bytes - Page, Page), 0.0);
    }

    // Qt makes its buffer for a window afresh at every size and clears it whole before the first
    // widget paints there. When the window of a widget with a surface of its own takes a new size,
    // that buffer is already made at the new size, its memory in place.
    void aNewSizeFindsTheWindowsBufferMadeAndInMemory_data()
    {
        QTest::addColumn<QSize>("Size");
        QTest::newRow("a little larger") << QSize(420, 200);
        QTest::newRow("3840 x 2160") << QSize(3840, 2160);
    }

    void aNewSizeFindsTheWindowsBufferMadeAndInMemory()
    {
        QFETCH(QSize, Size);
        TWindowWithPanel Shown;
        // Sees the window's buffer as the window takes its size, after the presenter has: of two
        // filters on one object, the one installed first runs last.
        struct TResizeWatch final : QObject
        {
            bool eventFilter(QObject*, QEvent* Event) override
            {
                if (Event->type() != QEvent::Resize || Window->size() != Size)
                    return false;
                Seen = true;
                BufferSize = Window->backingStore()->size();
                const auto* Buffer = dynamic_cast<const QImage*>(Window->backingStore()->paintDevice());
                InMemory = Buffer ? ShareInMemory(Buffer->constBits(), size_t(Buffer->sizeInBytes())) : NAN;
                return false;
            }
            QWidget* Window = nullptr;
            QSize Size;
            bool Seen = false;
            QSize BufferSize;
            double InMemory = NAN;
        } Watch;
        Watch.Window = &Shown.Window;
        Watch.Size = Size;
        Shown.Window.installEventFilter(&Watch);
        auto Clock = std::make_unique<TFakeClock>();
        TFakeClock& Time = *Clock;
        TFakeCompositor* Compositor = nullptr;
        TWaylandPresenter Presenter(
            *Shown.Panel, [&](TDisplayList& List) { List = PictureOf(0, Shown.Panel->size()); },
            FakeSurfaces(Time, Compositor), std::move(Clock));
        Shown.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Shown.Window));
        Presenter.Repaint();
        QVERIFY2(Compositor, "the panel got no surface of its own");
        Shown.Window.resize(Size);
        QTRY_VERIFY(Watch.Seen);
        QCOMPARE(Watch.BufferSize, Size);
        QCOMPARE(Watch.InMemory, 1.0);
    }

    void thePresenterFollowsTheWindow()
    {
        TWindowWithPanel Shown;
        int Made = 0;
        bool Destroyed = false;
        TFakeCompositor* Compositor = nullptr;
        auto Clock = std::make_unique<TFakeClock>();
        TFakeClock& Time = *Clock;
        int Move = 0;
        TWaylandPresenter Presenter(
            *Shown.Panel, [&](TDisplayList& List) { List = PictureOf(Move, Shown.Panel->size()); },
            [&, Surfaces = FakeSurfaces(Time, Compositor)](QWidget& Widget,
                                                           TWaylandCompositor::TListener& Listener) {
                auto Surface = Surfaces(Widget, Listener);
                Destroyed = false;
                Compositor->Destroyed = &Destroyed;
                ++Made;
                return Surface;
            },
            std::move(Clock));
        Shown.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Shown.Window));

        Time.RunUntil(Time.Now() + 1s);
        Presenter.Repaint();
        QCOMPARE(Made, 1);
        QCOMPARE(Compositor->Commits.size(), size_t(1));
        TTime Frame = Time.Now() + 2ms;
        Time.RunUntil(Frame);
        Compositor->Frame(Frame);
        for (int Round = 0; Round < 5; ++Round) {
            for (int I = 0; I < 50; ++I) {
                Time.RunUntil(Time.Now() + 200us);
                ++Move;
                Presenter.Invalidate();
            }
            Frame += PeriodAt(60);
            Time.RunUntil(Frame);
            Compositor->Frame(Frame);
        }
        QCOMPARE(Compositor->CommitsPerFrame, (std::vector<int>{1, 1, 1, 1, 1, 1}));
        QVERIFY2(Compositor->Screen == FullPaint(PictureOf(Move, PanelSize)), "the last change did not show");

        Shown.Window.hide();
        Presenter.Hidden();
        QVERIFY2(Destroyed, "the surface outlived its window's");
        Shown.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Shown.Window));
        Time.RunUntil(Time.Now() + 1s);
        ++Move;
        Presenter.Repaint();
        QCOMPARE(Made, 2);
        QCOMPARE(Compositor->Commits.size(), size_t(1));
    }
};

CLOSED_CURVE_TEST_MAIN(TestWaylandFrames)
#include "tst_wayland_frames.moc"
