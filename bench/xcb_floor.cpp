// The floor for dragging on X11: the program's window in plain xcb and nothing else. A grey face with the
// white panel where the main window puts it, the red closed curve through the four points and a black
// 11 x 11 square on each. A move of a held point paints only the band: the old curve and handle drawn
// over in white, the new ones in red and black, all by the X server's own wide lines and fills; no
// picture is kept or sent from the client.

#include "platform/drawing/Spline.h"
#include "tests/Picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// These go to the server as raw pixel values with no colormap request, so they show as the named
// colours on a visual that packs red, green and blue as 8 bits each.
constexpr uint32_t Face = 0xF0F0F0;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Black = 0x000000;
constexpr int PiecesPerSegment = 48;
constexpr uint32_t CurveWidth = 5;

// The constructor queues the window and its graphics context, then Run feeds each event to Handle,
// which paints or moves a point. FPoints, FHeld and the window size are all the state kept between
// events; each paint computes the curve afresh from them.
class TFloor
{
public:
    TFloor()
    {
        FC = xcb_connect(nullptr, nullptr);
        // xcb_connect reports failure through this check, not through a null pointer.
        if (xcb_connection_has_error(FC))
            std::exit(1);
        xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(FC)).data;
        FWindow = xcb_generate_id(FC);
        // The values must stand in ascending order of their mask bits: back pixel first, then
        // event mask.
        const uint32_t Values[] = {Face, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                             XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                             XCB_EVENT_MASK_POINTER_MOTION};
        xcb_create_window(FC, XCB_COPY_FROM_PARENT, FWindow, Screen->root, 0, 0, Picture::WindowWidth,
                          Picture::WindowHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, Values);
        const uint32_t Pid = uint32_t(getpid());
        xcb_change_property(FC, XCB_PROP_MODE_REPLACE, FWindow, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &Pid);
        FGc = xcb_generate_id(FC);
        const uint32_t Line[] = {CurveWidth, XCB_CAP_STYLE_BUTT, XCB_JOIN_STYLE_MITER};
        xcb_create_gc(FC, FGc, FWindow, XCB_GC_LINE_WIDTH | XCB_GC_CAP_STYLE | XCB_GC_JOIN_STYLE, Line);
        xcb_map_window(FC, FWindow);
        // Requests sit in the client's buffer until flushed, and waiting for an event does not
        // send them; without this the window might never be mapped.
        xcb_flush(FC);
    }

    void Run()
    {
        // A null event means the connection has failed or closed, which is how the loop ends.
        while (xcb_generic_event_t* Event = xcb_wait_for_event(FC)) {
            Handle(Event);
            std::free(Event);
            xcb_flush(FC);
        }
    }

private:
    xcb_atom_t Atom(const char* Name)
    {
        // Waiting for the reply costs a round trip, which is acceptable at start-up but would
        // stall a drag.
        xcb_intern_atom_reply_t* Reply =
            xcb_intern_atom_reply(FC, xcb_intern_atom(FC, 0, uint16_t(std::strlen(Name)), Name), nullptr);
        const xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(Reply);
        return Result;
    }

    int PanelWidth() const { return FWidth - Picture::WindowWiderThanPanel; }
    int PanelHeight() const { return FHeight - Picture::WindowTallerThanPanel; }

    // The foreground stays in the shared graphics context, so every Fill or line takes the colour
    // set last.
    void Colour(uint32_t Pixel) { xcb_change_gc(FC, FGc, XCB_GC_FOREGROUND, &Pixel); }

    void Fill(int X, int Y, int Width, int Height)
    {
        const xcb_rectangle_t Rect{int16_t(X), int16_t(Y), uint16_t(Width), uint16_t(Height)};
        xcb_poly_fill_rectangle(FC, FWindow, FGc, 1, &Rect);
    }

    // X's 16-bit coordinates: the curve's far parts are clamped, which leaves what shows on the panel.
    std::vector<xcb_point_t> Flattened() const
    {
        std::array<TPoint, 4> Points;
        std::copy(FPoints.begin(), FPoints.end(), Points.begin());
        std::vector<xcb_point_t> Result;
        // Each later segment starts where the one before ended, so it skips step 0; n segments
        // give 48n + 1 points.
        for (const TCubicSegment& S : ClosedCardinalSegments(Points.data(), 4, 0.5f))
            for (int I = Result.empty() ? 0 : 1; I <= PiecesPerSegment; ++I) {
                const double T = double(I) / PiecesPerSegment, U = 1 - T;
                // Bernstein weights of the cubic, which sum to 1. At I = 24, T is 0.5 and they are
                // 0.125, 0.375, 0.375 and 0.125.
                const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
                const double X = A * S.P0.X + B * S.C1.X + C * S.C2.X + D * S.P3.X + Picture::PanelLeft;
                const double Y = A * S.P0.Y + B * S.C1.Y + C * S.C2.Y + D * S.P3.Y + Picture::PanelTop;
                Result.push_back(
                    {int16_t(std::clamp(X, -30000.0, 30000.0)), int16_t(std::clamp(Y, -30000.0, 30000.0))});
            }
        return Result;
    }

    void Curve(uint32_t Pixel, const std::vector<xcb_point_t>& Line)
    {
        Colour(Pixel);
        xcb_poly_line(FC, XCB_COORD_MODE_ORIGIN, FWindow, FGc, uint32_t(Line.size()), Line.data());
    }

    void Handles()
    {
        Colour(Black);
        for (const TPoint& P : FPoints)
            Fill(Picture::PanelLeft + P.X - Picture::HandleReach,
                 Picture::PanelTop + P.Y - Picture::HandleReach, Picture::HandleSide, Picture::HandleSide);
    }

    // Everything inside the panel is cut to it by drawing the face round it last.
    void Frame()
    {
        Colour(Face);
        Fill(0, 0, FWidth, Picture::PanelTop);
        Fill(0, 0, Picture::PanelLeft, FHeight);
        // This fill and the next pass the full window size and run past its edge, where the server
        // clips them.
        Fill(Picture::PanelLeft + PanelWidth(), 0, FWidth, FHeight);
        Fill(0, Picture::PanelTop + PanelHeight(), FWidth, FHeight);
    }

    void PaintAll()
    {
        Colour(White);
        Fill(Picture::PanelLeft, Picture::PanelTop, PanelWidth(), PanelHeight());
        Curve(Red, Flattened());
        Handles();
        Frame();
    }

    void MoveHeld(int X, int Y)
    {
        // The point stays on a pixel of the panel: with a width of 300, X is held to 0 to 299.
        const TPoint To{std::clamp(X, 0, PanelWidth() - 1), std::clamp(Y, 0, PanelHeight() - 1)};
        TPoint& Held = FPoints[size_t(FHeld)];
        if (To.X == Held.X && To.Y == Held.Y)
            return;
        // The old outline must be taken before Held changes, since only the same points at the
        // same line width cover the red already drawn.
        const std::vector<xcb_point_t> Old = Flattened();
        Curve(White, Old);
        Colour(White);
        Fill(Picture::PanelLeft + Held.X - Picture::HandleReach,
             Picture::PanelTop + Held.Y - Picture::HandleReach, Picture::HandleSide, Picture::HandleSide);
        Held = To;
        Curve(Red, Flattened());
        // All four handles are redrawn, because the white and red strokes may have crossed those
        // that did not move.
        Handles();
        Frame();
    }

    void Handle(xcb_generic_event_t* Event)
    {
        // The mask drops the top bit, which marks events sent by another client, such as a window
        // manager's synthetic configure notice.
        switch (Event->response_type & 0x7F) {
        case XCB_EXPOSE:
            PaintAll();
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto* Configure = reinterpret_cast<xcb_configure_notify_event_t*>(Event);
            // A window that only moves also gets this event, and then needs no repaint.
            if (Configure->width != FWidth || Configure->height != FHeight) {
                FWidth = Configure->width;
                FHeight = Configure->height;
                PaintAll();
            }
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto* Press = reinterpret_cast<xcb_button_press_event_t*>(Event);
            const int X = Press->event_x - Picture::PanelLeft, Y = Press->event_y - Picture::PanelTop;
            // Only button 1 picks a point. The search does not stop at a hit, so where handles
            // overlap the highest index wins, the one Handles draws on top.
            for (size_t I = 0; I < FPoints.size() && Press->detail == 1; ++I)
                if (std::abs(X - FPoints[I].X) <= Picture::HandleReach &&
                    std::abs(Y - FPoints[I].Y) <= Picture::HandleReach)
                    FHeld = int(I);
            break;
        }
        // The server keeps sending motion here while a button is down, even outside the window, so
        // coordinates may be negative or too large until MoveHeld clamps them.
        case XCB_MOTION_NOTIFY:
            if (FHeld >= 0) {
                const auto* Motion = reinterpret_cast<xcb_motion_notify_event_t*>(Event);
                MoveHeld(Motion->event_x - Picture::PanelLeft, Motion->event_y - Picture::PanelTop);
            }
            break;
        case XCB_BUTTON_RELEASE:
            FHeld = -1;
            break;
        }
    }

    xcb_connection_t* FC = nullptr;
    xcb_window_t FWindow = 0;
    xcb_gcontext_t FGc = 0;
    int FWidth = Picture::WindowWidth;
    int FHeight = Picture::WindowHeight;
    // Points are in panel coordinates; the panel's offset is added on drawing and subtracted from
    // pointer events.
    std::array<TPoint, 4> FPoints{TPoint{150, 50}, TPoint{250, 150}, TPoint{150, 250}, TPoint{50, 150}};
    // Index into FPoints of the point being dragged, or -1 for none; MoveHeld relies on it not
    // being negative.
    int FHeld = -1;
};

} // namespace

int main()
{
    TFloor Floor;
    Floor.Run();
    return 0;
}
