#pragma once
// The suite's own client of the compositor: a virtual pointer and keyboard on its seat, and a window
// under the program's that fills the output and sees the pointer wherever the program's window is not.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>

class TVirtualSeat
{
public:
    TVirtualSeat();
    ~TVirtualSeat();

    // Connects to the compositor of WAYLAND_DISPLAY, with devices on its first seat or on the seat of
    // that name; false when it lacks something the suite needs. A seat named here gets no observer.
    bool Connect(const char* SeatName = nullptr);

    // After the output changed size: waits until the compositor has given the observer the new size,
    // then fills the output with it again; absolute moves refer to that size from then on. False when
    // the size does not come within the patience.
    bool FitOutput(QSize Size, int PatienceMs = 5000);

    // A new observer in place of the old, where the compositor no longer tells it the output's size, as
    // sway 1.7 sometimes does after a reload: a new window gets the layout as it is now.
    bool RenewObserver();

    // Every call returns once the compositor has handled it.
    void MoveBy(double DX, double DY);
    void MoveTo(QPoint Position);             // in the output's pixels
    void Button(uint32_t Code, bool Pressed); // Linux input codes: BTN_LEFT, BTN_RIGHT
    void Key(uint32_t Code, bool Pressed);    // Linux input codes: KEY_1, KEY_BACKSPACE, ...
    void Tap(uint32_t Code);

    // A move that returns once it is written to the compositor, without waiting for it to be handled:
    // a run of these comes as fast as the seat can send it, as from a fast hand.
    void SendMoveTo(QPoint Position);

    // Where the pointer is while it rests on the output outside the program's window; empty while it
    // is over (or held by) the program's window.
    std::optional<QPointF> PointerOutside() const;

    struct TState;

private:
    void Sync();
    bool MapObserver();
    bool Fill();
    std::unique_ptr<TState> S;
};
