#pragma once
// The Wayland benchmark's own clients of the compositor: one that copies what the output shows, frame by
// frame, through wlroots' screencopy protocol, and one that is a pointer device on the seat through
// wlroots' virtual-pointer protocol. Each has a connection of its own, so that each can live on a thread
// of its own.

#include <cstdint>
#include <memory>
#include <string>

struct TArea
{
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// One copied frame: valid until the next capture.
struct TFrameView
{
    // When the compositor showed the frame, in seconds on the monotonic clock.
    double Time = 0;
    int Width = 0, Height = 0;

    // 0xRRGGBB of a pixel of the captured area.
    uint32_t Pixel(int X, int Y) const
    {
        const int Row = YInverted ? Height - 1 - Y : Y;
        const uint32_t Word =
            *reinterpret_cast<const uint32_t*>(Bytes + size_t(Row) * Stride + size_t(X) * 4);
        if (!SwapRedBlue)
            return Word & 0xFFFFFF;
        return ((Word & 0xFF) << 16) | (Word & 0xFF00) | ((Word >> 16) & 0xFF);
    }

    const unsigned char* Bytes = nullptr;
    size_t Stride = 0;
    bool YInverted = false;
    bool SwapRedBlue = false;
};

class TScreenCopy
{
public:
    TScreenCopy();
    ~TScreenCopy();
    TScreenCopy(const TScreenCopy&) = delete;
    TScreenCopy& operator=(const TScreenCopy&) = delete;

    // Connects to the compositor at Display (a socket's path); false when it lacks what is needed.
    bool Connect(const std::string& Display);
    // The next frame of the output, cut to Area; false when the compositor failed it.
    bool Capture(const TArea& Area, TFrameView& Frame);
    // How many captures the compositor failed so far.
    int Failures() const;

    struct TState;

private:
    std::unique_ptr<TState> S;
};

class TVirtualPointer
{
public:
    TVirtualPointer();
    ~TVirtualPointer();
    TVirtualPointer(const TVirtualPointer&) = delete;
    TVirtualPointer& operator=(const TVirtualPointer&) = delete;

    // Output's size: absolute positions are pixels of it.
    bool Connect(const std::string& Display, int OutputWidth, int OutputHeight);

    // Sent at once, without waiting for the compositor.
    void MoveTo(int X, int Y);
    // These return once the compositor has handled them.
    void Button(uint32_t Code, bool Pressed);
    void Sync();

    struct TState;

private:
    std::unique_ptr<TState> S;
};
