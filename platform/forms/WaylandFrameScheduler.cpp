#include "platform/forms/WaylandFrameScheduler.h"

#include "platform/forms/WaylandCompositor.h"

#include <utility>

namespace {

// Presentation feedback is asked for a few frames at a time: a compositor that never answers for a
// sub-surface (headless sway) would otherwise gather one unanswered feedback per frame for good.
constexpr int FeedbackAtOnce = 2;

} // namespace

TWaylandFrameScheduler::TWaylandFrameScheduler(TWaylandClock& Clock, TWaylandCompositor& Compositor,
                                               TPaint Paint, TDuration Period)
    : FClock(Clock), FCompositor(Compositor), FPaint(std::move(Paint)), FFrames(Period)
{
}

TWaylandFrameScheduler::~TWaylandFrameScheduler()
{
    FClock.Cancel();
}

void TWaylandFrameScheduler::Changed()
{
    FDirty = true;
    Schedule();
}

// The frame callback in flight comes only once the surface shows again, with the commit that shows it:
// the next paint cannot wait for it.
void TWaylandFrameScheduler::Unmapped()
{
    FFrameInFlight = false;
    FCorrectable.reset();
    FAimedAt.reset();
}

// With a frame on its way, the next paint waits for its callback, which tells when frames come; only a
// change that can still reach the frame of a commit made early goes, once, at that frame's deadline.
// Without, the paint goes at the next frame's deadline, or at once while the rhythm is unknown, or at
// once too where the coming frame has no commit yet and can still be reached: a change just after a
// deadline that had nothing to paint need not wait a whole frame.
void TWaylandFrameScheduler::Schedule()
{
    if (!FDirty || FWaking || FBlocked || FFailed)
        return;
    const TTime Now = FClock.Now();
    if (FFrameInFlight) {
        if (FCorrectable && Now < *FCorrectable - FFrames.Margin())
            WakeAt(*std::exchange(FCorrectable, std::nullopt) - FFrames.Margin());
        return;
    }
    const std::optional<TTime> Deadline = FFrames.Deadline(Now);
    if (!Deadline || *Deadline <= Now || StillReachesTheComingFrame(Now, *Deadline))
        PaintNow(false);
    else
        WakeAt(*Deadline);
}

// The coming frame's deadline has passed, yet a commit at once still comes the least lead before it.
bool TWaylandFrameScheduler::StillReachesTheComingFrame(TTime Now, TTime Deadline) const
{
    const std::optional<TTime> Coming = FFrames.NextFrame(Now);
    return Coming && Deadline + FFrames.Margin() > *Coming && Now < *Coming - FFrames.Lead();
}

void TWaylandFrameScheduler::WakeAt(TTime When)
{
    FWaking = true;
    FClock.WakeAt(When, [this] {
        FWaking = false;
        PaintNow(true);
    });
}

void TWaylandFrameScheduler::PaintNow(bool AtDeadline)
{
    if (!FDirty || FFailed)
        return;
    switch (FPaint()) {
    case TPainted::NoBuffer:
        FBlocked = true;
        return;
    case TPainted::Failed:
        FFailed = true;
        FDirty = false;
        return;
    case TPainted::Unchanged:
        FDirty = false;
        return;
    case TPainted::Attached:
        break;
    }
    FDirty = false;
    if (!FFrameInFlight) {
        FCompositor.AskFrame();
        FFrameInFlight = true;
    }
    if (FFeedbackInFlight < FeedbackAtOnce) {
        ++FFeedbackInFlight;
        FCompositor.AskPresentation();
    }
    FCompositor.Commit();
    FCorrectable.reset();
    FAimedAt.reset();
    if (AtDeadline)
        FAimedAt = FFrames.NextFrame(FClock.Now());
    else {
        const TTime Now = FClock.Now();
        if (const std::optional<TTime> Frame = FFrames.NextFrame(Now);
            Frame && Now < *Frame - FFrames.Margin())
            FCorrectable = Frame;
    }
}

void TWaylandFrameScheduler::FrameDone(uint32_t Millisecond)
{
    FFrameInFlight = false;
    FCorrectable.reset();
    // The callback comes with the frame that showed the commit, which tells whether it was the frame
    // the commit went for.
    const TTime Shown = FFrames.FrameTime(Millisecond, FClock.Now());
    if (FAimedAt)
        FFrames.Reached(*std::exchange(FAimedAt, std::nullopt), Shown);
    if (!FPresentationTimes)
        FFrames.CalledBack(FClock.Now());
    if (FWaking) {
        FClock.Cancel();
        FWaking = false;
    }
    Schedule();
}

// The presentation time, where there is one, is when the frame really came; the callback reaches the
// program later, by however long the toolkit took to hand it on.
void TWaylandFrameScheduler::Presented(TTime When, TDuration Refresh)
{
    FPresentationTimes = true;
    --FFeedbackInFlight;
    FFrames.Shown(When, Refresh);
}

void TWaylandFrameScheduler::Discarded()
{
    --FFeedbackInFlight;
}

void TWaylandFrameScheduler::BufferFree()
{
    if (!std::exchange(FBlocked, false))
        return;
    Schedule();
}

void TWaylandFrameScheduler::SetPeriod(TDuration Period)
{
    FFrames.Restart(Period);
}
