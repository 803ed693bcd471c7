#pragma once
// Inside the layer only: when a widget's own Wayland surface paints and commits. A compositor shows
// nothing before its next frame, so the newest picture is painted once a frame, at the latest moment
// that still reaches it: changes between two frames merge, and none waits behind another. One frame
// callback is in flight at a time, asked for with the first commit after the last one came.

#include "platform/forms/WaylandClock.h"
#include "platform/forms/WaylandFrameClock.h"

#include <functional>
#include <optional>

class TWaylandCompositor;

class TWaylandFrameScheduler
{
public:
    using TTime = TWaylandClock::TTime;
    using TDuration = TFrameClock::TClock::duration;

    enum class TPainted
    {
        Attached,  // a buffer with the newest picture is attached, for the commit to show
        Unchanged, // the surface shows the newest picture already
        NoBuffer,  // the compositor holds every buffer: BufferFree follows when it lets one go
        Failed     // no buffer can be had: nothing more is painted here
    };
    // Paints the newest picture into a buffer and attaches it.
    using TPaint = std::function<TPainted()>;

    TWaylandFrameScheduler(TWaylandClock& Clock, TWaylandCompositor& Compositor, TPaint Paint,
                           TDuration Period);
    ~TWaylandFrameScheduler();
    TWaylandFrameScheduler(const TWaylandFrameScheduler&) = delete;
    TWaylandFrameScheduler& operator=(const TWaylandFrameScheduler&) = delete;

    // The picture changed: it goes for the next frame it can reach.
    void Changed();
    // The surface shows nothing now: no frame of it comes until a commit shows something again.
    void Unmapped();
    // What the compositor tells.
    void FrameDone(uint32_t Millisecond);
    void Presented(TTime When, TDuration Refresh);
    void Discarded();
    void BufferFree();
    // The screen's refresh period, as the toolkit learns it.
    void SetPeriod(TDuration Period);

private:
    void Schedule();
    bool StillReachesTheComingFrame(TTime Now, TTime Deadline) const;
    void WakeAt(TTime When);
    void PaintNow(bool AtDeadline);

    TWaylandClock& FClock;
    TWaylandCompositor& FCompositor;
    TPaint FPaint;
    TFrameClock FFrames;
    // The picture is newer than the one committed last.
    bool FDirty = false;
    bool FWaking = false;
    bool FBlocked = false;
    bool FFailed = false;
    bool FFrameInFlight = false;
    // Whether the compositor tells when it presents frames; else their callbacks' coming is the clock.
    bool FPresentationTimes = false;
    int FFeedbackInFlight = 0;
    // The frame the last commit went for, where a change may still reach it with one more commit: only
    // after a commit that went at once rather than at its deadline, and only once.
    std::optional<TTime> FCorrectable;
    // The frame the last commit made at its deadline went for, until its callback tells whether it did.
    std::optional<TTime> FAimedAt;
};
