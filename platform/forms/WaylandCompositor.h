#pragma once
// Inside the layer only: what a widget's own Wayland surface asks of the compositor, and what the
// compositor tells of it. The compositor itself in the program (TWaylandSurface); a fake one that a
// test drives in its suite.

#include <QImage>
#include <chrono>

class QRegion;
class QSize;

class TWaylandCompositor
{
public:
    using TTime = std::chrono::steady_clock::time_point;

    class TListener
    {
    public:
        // The frame callback asked for with a commit came: the compositor is ready for the next frame.
        // Millisecond is the compositor's time of the frame, in milliseconds from a base of its own.
        virtual void FrameDone(uint32_t Millisecond) = 0;
        // The compositor no longer reads the buffer of this slot.
        virtual void Released(int Slot) = 0;
        // The frame of a commit that asked for presentation feedback reached the screen at When (on
        // the steady clock), with the output refreshing every Refresh, zero where it does not know.
        virtual void Presented(TTime When, std::chrono::nanoseconds Refresh) = 0;
        // That frame never reached the screen, or the compositor cannot tell when it did.
        virtual void Discarded() = 0;

    protected:
        ~TListener() = default;
    };

    // A surface has at most this many buffers, one a slot. Two suffice while the compositor lets go of
    // the last but one in time; a third keeps the frames coming while it holds both a little longer.
    static constexpr int Slots = 3;

    virtual ~TWaylandCompositor() = default;

    // Memory for the buffer of Slot at Size, its earlier buffer gone (the compositor has released it):
    // where it can, the memory it had. A null image where there can be none.
    virtual QImage Buffer(int Slot, QSize Size) = 0;
    // The buffer of Slot for the next commit, with where it differs from what the surface shows.
    virtual void Attach(int Slot, const QRegion& Damage) = 0;
    // A frame callback with the next commit.
    virtual void AskFrame() = 0;
    // Presentation feedback for the next commit.
    virtual void AskPresentation() = 0;
    virtual void Commit() = 0;
    // Shows nothing from the window's next commit on, in the frame that shows the window's own new
    // picture under it, and lets go of every buffer.
    virtual void Unmap() = 0;
};
