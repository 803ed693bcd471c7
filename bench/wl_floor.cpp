// The floor for dragging on Wayland: the program's window as a bare client of the compositor, plain
// libwayland-client and xdg-shell over shared-memory buffers, and nothing else. A grey face with the
// white panel where the main window puts it, the red closed curve through the four points and a black
// 11 x 11 square on each. A move of a held point paints only the band, as a careful hand-written client
// does: in the buffer to be shown, the curve and handles that buffer last showed are drawn over in white
// and the new ones in red and black, the compositor is told of the old and the new curve's band in at
// most a dozen rectangles, and the client commits once a frame callback, at the callback, whatever the
// pointer sends in between. A new size is painted whole.

#include "platform/drawing/Spline.h"
#include "tests/Picture.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wayland-client.h>

namespace {

constexpr uint32_t Face = 0xF0F0F0;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Black = 0x000000;
constexpr double CurveReach = 2.5; // half the pen's width
// Flattened pieces are at most about this long, and the damage boxes at most about this wide or high.
constexpr double PieceLength = 12;
constexpr int DamageBoxSide = 48;
constexpr int DamageBands = 6;
constexpr size_t RunsPerBand = 2;
constexpr int Buffers = 3;

using TPoints = std::array<TPoint, 4>;

struct TBox
{
    int Left, Top, Right, Bottom; // right and bottom exclusive
};

class TFloor;

struct TBuffer
{
    TFloor* Owner = nullptr;
    wl_buffer* Buffer = nullptr;
    wl_shm_pool* Pool = nullptr;
    int File = -1;
    uint32_t* Pixels = nullptr;
    size_t Bytes = 0;
    int Width = 0, Height = 0;
    bool Busy = false;
    bool Painted = false; // Shows holds what it shows
    TPoints Shows{};
};

class TFloor
{
public:
    bool Connect();
    void Run()
    {
        while (wl_display_dispatch(FDisplay) >= 0)
            ;
    }

private:
    // Globals and the window.
    static void Global(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface,
                       uint32_t Version);
    static void GlobalGone(void*, wl_registry*, uint32_t) {}
    static void Ping(void*, xdg_wm_base* Base, uint32_t Serial) { xdg_wm_base_pong(Base, Serial); }
    static void SurfaceConfigure(void* Data, xdg_surface* Surface, uint32_t Serial);
    static void ToplevelConfigure(void* Data, xdg_toplevel*, int32_t Width, int32_t Height, wl_array*);
    static void ToplevelClose(void*, xdg_toplevel*) { std::exit(0); }
    static void Capabilities(void* Data, wl_seat* Seat, uint32_t Caps);
    static void SeatName(void*, wl_seat*, const char*) {}
    static void Released(void* Data, wl_buffer* Buffer);
    static void FrameDone(void* Data, wl_callback* Callback, uint32_t);

    // The pointer.
    static void Enter(void* Data, wl_pointer* Pointer, uint32_t Serial, wl_surface*, wl_fixed_t X,
                      wl_fixed_t Y);
    static void Leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
    static void Motion(void* Data, wl_pointer*, uint32_t, wl_fixed_t X, wl_fixed_t Y);
    static void Button(void* Data, wl_pointer*, uint32_t, uint32_t, uint32_t Code, uint32_t State);
    static void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void PointerFrame(void*, wl_pointer*) {}
    static void AxisSource(void*, wl_pointer*, uint32_t) {}
    static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

    void MoveHeld(int X, int Y);
    // Paints the newest picture and commits, unless a frame callback is still to come.
    void Show();
    TBuffer* FreeBuffer();
    bool Allocate(TBuffer& B);

    // Drawing into a buffer, cut to the panel.
    int PanelWidth() const { return FWidth - Picture::WindowWiderThanPanel; }
    int PanelHeight() const { return FHeight - Picture::WindowTallerThanPanel; }
    void PaintWhole(TBuffer& B);
    void Span(TBuffer& B, int Y, int X0, int X1, uint32_t Colour) const;
    void Curve(TBuffer& B, const std::vector<TPointD>& Line, uint32_t Colour) const;
    void Handle(TBuffer& B, TPoint P, uint32_t Colour) const;
    std::vector<TPointD> Flattened(const TPoints& Points) const;
    void Damage(const std::vector<TPointD>& Line, const TPoints& Points);
    std::vector<TBox> Banded(const std::vector<TBox>& Boxes) const;

    wl_display* FDisplay = nullptr;
    wl_compositor* FCompositor = nullptr;
    wl_shm* FShm = nullptr;
    xdg_wm_base* FBase = nullptr;
    wl_seat* FSeat = nullptr;
    wl_pointer* FPointer = nullptr;
    wl_surface* FSurface = nullptr;
    xdg_surface* FXdgSurface = nullptr;
    xdg_toplevel* FToplevel = nullptr;
    wl_callback* FFrame = nullptr;

    std::array<TBuffer, Buffers> FBuffers;
    TBuffer* FFront = nullptr;
    int FWidth = Picture::WindowWidth, FHeight = Picture::WindowHeight;
    int FAskedWidth = 0, FAskedHeight = 0;
    bool FConfigured = false;
    bool FDirty = false;
    TPoints FPoints{TPoint{150, 50}, TPoint{250, 150}, TPoint{150, 250}, TPoint{50, 150}};
    int FHeld = -1;
    double FPointerX = 0, FPointerY = 0;

    static const wl_registry_listener RegistryListener;
    static const xdg_wm_base_listener BaseListener;
    static const xdg_surface_listener SurfaceListener;
    static const xdg_toplevel_listener ToplevelListener;
    static const wl_seat_listener SeatListener;
    static const wl_pointer_listener PointerListener;
    static const wl_buffer_listener BufferListener;
    static const wl_callback_listener FrameListener;
};

const wl_registry_listener TFloor::RegistryListener{Global, GlobalGone};
const xdg_wm_base_listener TFloor::BaseListener{Ping};
const xdg_surface_listener TFloor::SurfaceListener{SurfaceConfigure};
// Bound at versions that send none of the later events.
const xdg_toplevel_listener TFloor::ToplevelListener{ToplevelConfigure, ToplevelClose, nullptr, nullptr};
const wl_seat_listener TFloor::SeatListener{Capabilities, SeatName};
const wl_pointer_listener TFloor::PointerListener{Enter,        Leave,      Motion,   Button,       Axis,
                                                  PointerFrame, AxisSource, AxisStop, AxisDiscrete, nullptr};
const wl_buffer_listener TFloor::BufferListener{Released};
const wl_callback_listener TFloor::FrameListener{FrameDone};

void TFloor::Global(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version)
{
    auto& F = *static_cast<TFloor*>(Data);
    const auto Bind = [&](const wl_interface* Of, uint32_t Most) {
        return wl_registry_bind(Registry, Name, Of, std::min(Version, Most));
    };
    if (std::strcmp(Interface, wl_compositor_interface.name) == 0)
        F.FCompositor = static_cast<wl_compositor*>(Bind(&wl_compositor_interface, 4));
    else if (std::strcmp(Interface, wl_shm_interface.name) == 0)
        F.FShm = static_cast<wl_shm*>(Bind(&wl_shm_interface, 1));
    else if (std::strcmp(Interface, xdg_wm_base_interface.name) == 0) {
        F.FBase = static_cast<xdg_wm_base*>(Bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(F.FBase, &BaseListener, &F);
    } else if (std::strcmp(Interface, wl_seat_interface.name) == 0 && !F.FSeat) {
        F.FSeat = static_cast<wl_seat*>(Bind(&wl_seat_interface, 5));
        wl_seat_add_listener(F.FSeat, &SeatListener, &F);
    }
}

bool TFloor::Connect()
{
    FDisplay = wl_display_connect(nullptr);
    if (!FDisplay)
        return false;
    wl_registry* Registry = wl_display_get_registry(FDisplay);
    wl_registry_add_listener(Registry, &RegistryListener, this);
    wl_display_roundtrip(FDisplay);
    if (!FCompositor || !FShm || !FBase || !FSeat)
        return false;
    FSurface = wl_compositor_create_surface(FCompositor);
    FXdgSurface = xdg_wm_base_get_xdg_surface(FBase, FSurface);
    xdg_surface_add_listener(FXdgSurface, &SurfaceListener, this);
    FToplevel = xdg_surface_get_toplevel(FXdgSurface);
    xdg_toplevel_add_listener(FToplevel, &ToplevelListener, this);
    // The caption the compositor floats the benchmark's windows by.
    xdg_toplevel_set_title(FToplevel, "AddClosedCurve (wl_shm floor)");
    xdg_toplevel_set_app_id(FToplevel, "wl_floor");
    wl_surface_commit(FSurface);
    wl_display_roundtrip(FDisplay);
    return true;
}

void TFloor::ToplevelConfigure(void* Data, xdg_toplevel*, int32_t Width, int32_t Height, wl_array*)
{
    auto& F = *static_cast<TFloor*>(Data);
    F.FAskedWidth = Width;
    F.FAskedHeight = Height;
}

// A new size is answered at once, whatever frame is under way.
void TFloor::SurfaceConfigure(void* Data, xdg_surface* Surface, uint32_t Serial)
{
    auto& F = *static_cast<TFloor*>(Data);
    xdg_surface_ack_configure(Surface, Serial);
    const int Width = F.FAskedWidth > 0 ? F.FAskedWidth : F.FWidth;
    const int Height = F.FAskedHeight > 0 ? F.FAskedHeight : F.FHeight;
    const bool Resized = Width != F.FWidth || Height != F.FHeight;
    F.FWidth = Width;
    F.FHeight = Height;
    if (Resized || !F.FConfigured) {
        F.FConfigured = true;
        F.FDirty = true;
        if (F.FFrame) {
            wl_callback_destroy(F.FFrame);
            F.FFrame = nullptr;
        }
        F.Show();
    }
}

void TFloor::Capabilities(void* Data, wl_seat* Seat, uint32_t Caps)
{
    auto& F = *static_cast<TFloor*>(Data);
    if ((Caps & WL_SEAT_CAPABILITY_POINTER) && !F.FPointer) {
        F.FPointer = wl_seat_get_pointer(Seat);
        wl_pointer_add_listener(F.FPointer, &PointerListener, &F);
    }
}

// No cursor over the window: what the frames show is what the client painted.
void TFloor::Enter(void* Data, wl_pointer* Pointer, uint32_t Serial, wl_surface*, wl_fixed_t X, wl_fixed_t Y)
{
    auto& F = *static_cast<TFloor*>(Data);
    wl_pointer_set_cursor(Pointer, Serial, nullptr, 0, 0);
    F.FPointerX = wl_fixed_to_double(X);
    F.FPointerY = wl_fixed_to_double(Y);
}

void TFloor::Motion(void* Data, wl_pointer*, uint32_t, wl_fixed_t X, wl_fixed_t Y)
{
    auto& F = *static_cast<TFloor*>(Data);
    F.FPointerX = wl_fixed_to_double(X);
    F.FPointerY = wl_fixed_to_double(Y);
    if (F.FHeld >= 0)
        F.MoveHeld(int(std::floor(F.FPointerX)) - Picture::PanelLeft,
                   int(std::floor(F.FPointerY)) - Picture::PanelTop);
}

void TFloor::Button(void* Data, wl_pointer*, uint32_t, uint32_t, uint32_t Code, uint32_t State)
{
    auto& F = *static_cast<TFloor*>(Data);
    if (Code != BTN_LEFT)
        return;
    if (State != WL_POINTER_BUTTON_STATE_PRESSED) {
        F.FHeld = -1;
        return;
    }
    const int X = int(std::floor(F.FPointerX)) - Picture::PanelLeft;
    const int Y = int(std::floor(F.FPointerY)) - Picture::PanelTop;
    for (size_t I = 0; I < F.FPoints.size(); ++I)
        if (std::abs(X - F.FPoints[I].X) <= Picture::HandleReach &&
            std::abs(Y - F.FPoints[I].Y) <= Picture::HandleReach)
            F.FHeld = int(I);
}

void TFloor::MoveHeld(int X, int Y)
{
    const TPoint To{std::clamp(X, 0, PanelWidth() - 1), std::clamp(Y, 0, PanelHeight() - 1)};
    TPoint& Held = FPoints[size_t(FHeld)];
    if (To.X == Held.X && To.Y == Held.Y)
        return;
    Held = To;
    FDirty = true;
    Show();
}

void TFloor::FrameDone(void* Data, wl_callback* Callback, uint32_t)
{
    auto& F = *static_cast<TFloor*>(Data);
    wl_callback_destroy(Callback);
    F.FFrame = nullptr;
    F.Show();
}

// A picture held back for want of a buffer goes now.
void TFloor::Released(void* Data, wl_buffer*)
{
    auto& B = *static_cast<TBuffer*>(Data);
    B.Busy = false;
    B.Owner->Show();
}

// Of the free buffers, one of this size that shows a picture, else any.
TBuffer* TFloor::FreeBuffer()
{
    TBuffer* Found = nullptr;
    for (TBuffer& B : FBuffers)
        if (!B.Busy && (!Found || (B.Painted && B.Width == FWidth && B.Height == FHeight)))
            Found = &B;
    return Found;
}

// The buffer at the window's size, in the memory it has where that is enough.
bool TFloor::Allocate(TBuffer& B)
{
    if (B.Buffer)
        wl_buffer_destroy(B.Buffer);
    B.Buffer = nullptr;
    B.Painted = false;
    const size_t Stride = size_t(FWidth) * 4, Bytes = Stride * size_t(FHeight);
    if (B.File < 0 && (B.File = memfd_create("wl_floor", MFD_CLOEXEC)) < 0)
        return false;
    if (Bytes > B.Bytes) {
        if (ftruncate(B.File, off_t(Bytes)) != 0)
            return false;
        void* Address = B.Pixels ? mremap(B.Pixels, B.Bytes, Bytes, MREMAP_MAYMOVE)
                                 : mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, B.File, 0);
        if (Address == MAP_FAILED)
            return false;
        B.Pixels = static_cast<uint32_t*>(Address);
        B.Bytes = Bytes;
        if (B.Pool)
            wl_shm_pool_resize(B.Pool, int32_t(Bytes));
        else
            B.Pool = wl_shm_create_pool(FShm, B.File, int32_t(Bytes));
    }
    B.Buffer = wl_shm_pool_create_buffer(B.Pool, 0, FWidth, FHeight, int32_t(Stride), WL_SHM_FORMAT_XRGB8888);
    B.Owner = this;
    wl_buffer_add_listener(B.Buffer, &BufferListener, &B);
    B.Width = FWidth;
    B.Height = FHeight;
    return true;
}

void TFloor::Show()
{
    if (!FDirty || FFrame || !FConfigured)
        return;
    TBuffer* B = FreeBuffer();
    if (!B)
        return; // a buffer's release tries again
    const bool Fresh = !B->Painted || B->Width != FWidth || B->Height != FHeight;
    if (Fresh && !Allocate(*B))
        std::exit(1);
    const std::vector<TPointD> New = Flattened(FPoints);
    const bool SameAsFront =
        FFront && FFront->Painted && FFront->Width == FWidth && FFront->Height == FHeight;
    const TPoints Before = SameAsFront ? FFront->Shows : FPoints;
    if (Fresh)
        PaintWhole(*B);
    else {
        Curve(*B, Flattened(B->Shows), White);
        for (TPoint P : B->Shows)
            Handle(*B, P, White);
        Curve(*B, New, Red);
        for (TPoint P : FPoints)
            Handle(*B, P, Black);
    }
    B->Shows = FPoints;
    B->Painted = true;
    wl_surface_attach(FSurface, B->Buffer, 0, 0);
    if (SameAsFront) {
        Damage(Flattened(Before), Before);
        Damage(New, FPoints);
    } else
        wl_surface_damage_buffer(FSurface, 0, 0, FWidth, FHeight);
    FFrame = wl_surface_frame(FSurface);
    wl_callback_add_listener(FFrame, &FrameListener, this);
    wl_surface_commit(FSurface);
    wl_display_flush(FDisplay);
    B->Busy = true;
    FFront = B;
    FDirty = false;
}

void TFloor::PaintWhole(TBuffer& B)
{
    const int Left = Picture::PanelLeft, Top = Picture::PanelTop;
    for (int Y = 0; Y < FHeight; ++Y) {
        uint32_t* Row = B.Pixels + size_t(Y) * size_t(FWidth);
        const bool InPanel = Y >= Top && Y < Top + PanelHeight();
        if (!InPanel) {
            std::fill(Row, Row + FWidth, Face);
            continue;
        }
        std::fill(Row, Row + Left, Face);
        std::fill(Row + Left, Row + Left + PanelWidth(), White);
        std::fill(Row + Left + PanelWidth(), Row + FWidth, Face);
    }
    Curve(B, Flattened(FPoints), Red);
    for (TPoint P : FPoints)
        Handle(B, P, Black);
}

// Panel pixels X0 to X1 of row Y, both included, cut to the panel.
void TFloor::Span(TBuffer& B, int Y, int X0, int X1, uint32_t Colour) const
{
    if (Y < 0 || Y >= PanelHeight())
        return;
    X0 = std::max(X0, 0);
    X1 = std::min(X1, PanelWidth() - 1);
    if (X0 > X1)
        return;
    uint32_t* Row = B.Pixels + size_t(Y + Picture::PanelTop) * size_t(FWidth) + Picture::PanelLeft;
    std::fill(Row + X0, Row + X1 + 1, Colour);
}

// Every pixel whose centre lies within the pen's reach of the line: per piece, per row, the run where
// the row crosses the piece's rounded band.
void TFloor::Curve(TBuffer& B, const std::vector<TPointD>& Line, uint32_t Colour) const
{
    const double R = CurveReach, R2 = R * R;
    for (size_t I = 1; I < Line.size(); ++I) {
        const TPointD A = Line[I - 1], C = Line[I];
        const double DX = C.X - A.X, DY = C.Y - A.Y, L2 = DX * DX + DY * DY, L = std::sqrt(L2);
        const int Y0 = int(std::ceil(std::min(A.Y, C.Y) - R)), Y1 = int(std::floor(std::max(A.Y, C.Y) + R));
        if (Y1 < 0 || Y0 >= PanelHeight())
            continue;
        for (int Y = std::max(Y0, 0); Y <= std::min(Y1, PanelHeight() - 1); ++Y) {
            double Low = INFINITY, High = -INFINITY;
            for (const TPointD& End : {A, C}) {
                const double D = Y - End.Y;
                if (D * D <= R2) {
                    const double H = std::sqrt(R2 - D * D);
                    Low = std::min(Low, End.X - H), High = std::max(High, End.X + H);
                }
            }
            if (L > 1e-9 && std::abs(DY) > 1e-9) {
                // Across the piece within R, along it within its length: two runs of x, met.
                const double Cross0 = (Y - A.Y) * DX, Along0 = (Y - A.Y) * DY;
                // cross(x) = DX*(Y-A.Y) - DY*(x-A.X); along(x) = DX*(x-A.X) + DY*(Y-A.Y)
                double XLow = A.X + (Cross0 - R * L) / DY, XHigh = A.X + (Cross0 + R * L) / DY;
                if (XLow > XHigh)
                    std::swap(XLow, XHigh);
                if (std::abs(DX) > 1e-9) {
                    double ALow = A.X - Along0 / DX, AHigh = A.X + (L2 - Along0) / DX;
                    if (ALow > AHigh)
                        std::swap(ALow, AHigh);
                    XLow = std::max(XLow, ALow), XHigh = std::min(XHigh, AHigh);
                } else if (Along0 < 0 || Along0 > L2)
                    XHigh = XLow - 1;
                if (XLow <= XHigh)
                    Low = std::min(Low, XLow), High = std::max(High, XHigh);
            } else if (L > 1e-9 && std::abs(Y - A.Y) <= R)
                Low = std::min({Low, A.X, C.X}), High = std::max({High, A.X, C.X});
            if (Low <= High)
                Span(B, Y, int(std::ceil(Low)), int(std::floor(High)), Colour);
        }
    }
}

void TFloor::Handle(TBuffer& B, TPoint P, uint32_t Colour) const
{
    for (int Y = P.Y - Picture::HandleReach; Y <= P.Y + Picture::HandleReach; ++Y)
        Span(B, Y, P.X - Picture::HandleReach, P.X + Picture::HandleReach, Colour);
}

// The curve as short straight pieces, in panel pixels.
std::vector<TPointD> TFloor::Flattened(const TPoints& Points) const
{
    std::vector<TPointD> Result;
    for (const TCubicSegment& S : ClosedCardinalSegments(Points.data(), 4, 0.5f)) {
        const auto Distance = [](TPointD A, TPointD B) { return std::hypot(B.X - A.X, B.Y - A.Y); };
        const double Hull = Distance(S.P0, S.C1) + Distance(S.C1, S.C2) + Distance(S.C2, S.P3);
        const int Pieces = std::clamp(int(Hull / PieceLength), 4, 4096);
        for (int I = Result.empty() ? 0 : 1; I <= Pieces; ++I) {
            const double T = double(I) / Pieces, U = 1 - T;
            const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
            Result.push_back({A * S.P0.X + B * S.C1.X + C * S.C2.X + D * S.P3.X,
                              A * S.P0.Y + B * S.C1.Y + C * S.C2.Y + D * S.P3.Y});
        }
    }
    return Result;
}

// A few rectangles holding Boxes: bands of the panel's height, the same from frame to frame, each band's
// boxes gathered into at most two runs across it, the narrowest gaps closed first. wlroots repaints the
// bounding box of a frame's damage once it holds more than 20 rectangles, the whole output for a curve
// across it; within that it repaints what it is told.
std::vector<TBox> TFloor::Banded(const std::vector<TBox>& Boxes) const
{
    std::vector<TBox> Few;
    for (int Band = 0; Band < DamageBands; ++Band) {
        const int Top = PanelHeight() * Band / DamageBands, Bottom = PanelHeight() * (Band + 1) / DamageBands;
        std::vector<std::pair<int, int>> Runs;
        for (const TBox& Box : Boxes)
            if (Box.Top < Bottom && Box.Bottom > Top)
                Runs.push_back({Box.Left, Box.Right});
        std::sort(Runs.begin(), Runs.end());
        std::vector<std::pair<int, int>> Merged;
        for (const auto& Run : Runs)
            if (!Merged.empty() && Run.first <= Merged.back().second)
                Merged.back().second = std::max(Merged.back().second, Run.second);
            else
                Merged.push_back(Run);
        while (Merged.size() > RunsPerBand) {
            size_t Narrowest = 1;
            for (size_t I = 2; I < Merged.size(); ++I)
                if (Merged[I].first - Merged[I - 1].second <
                    Merged[Narrowest].first - Merged[Narrowest - 1].second)
                    Narrowest = I;
            Merged[Narrowest - 1].second = Merged[Narrowest].second;
            Merged.erase(Merged.begin() + long(Narrowest));
        }
        for (const auto& [Left, Right] : Merged)
            Few.push_back({Left, Top, Right, Bottom});
    }
    return Few;
}

// The line's band as boxes of at most about DamageBoxSide each way, and the handles, in panel pixels;
// told to the compositor as a few rectangles holding them.
void TFloor::Damage(const std::vector<TPointD>& Line, const TPoints& Points)
{
    const int Grow = int(std::ceil(CurveReach)) + 1;
    std::vector<TBox> Boxes;
    const auto Send = [&](TBox Box) {
        Box.Left = std::max(Box.Left, 0), Box.Top = std::max(Box.Top, 0);
        Box.Right = std::min(Box.Right, PanelWidth()), Box.Bottom = std::min(Box.Bottom, PanelHeight());
        if (Box.Left < Box.Right && Box.Top < Box.Bottom)
            Boxes.push_back(Box);
    };
    const auto Around = [&](TPointD P) {
        return TBox{int(std::floor(P.X)) - Grow, int(std::floor(P.Y)) - Grow, int(std::ceil(P.X)) + Grow + 1,
                    int(std::ceil(P.Y)) + Grow + 1};
    };
    TBox Box = Around(Line.front());
    for (size_t I = 1; I < Line.size(); ++I) {
        const TBox Next = Around(Line[I]);
        const TBox Joined{std::min(Box.Left, Next.Left), std::min(Box.Top, Next.Top),
                          std::max(Box.Right, Next.Right), std::max(Box.Bottom, Next.Bottom)};
        if (Joined.Right - Joined.Left > DamageBoxSide || Joined.Bottom - Joined.Top > DamageBoxSide) {
            Send(Box);
            // The next box starts where this one ended, so that the piece between is held.
            Box = {std::min(Around(Line[I - 1]).Left, Next.Left), std::min(Around(Line[I - 1]).Top, Next.Top),
                   std::max(Around(Line[I - 1]).Right, Next.Right),
                   std::max(Around(Line[I - 1]).Bottom, Next.Bottom)};
        } else
            Box = Joined;
    }
    Send(Box);
    for (TPoint P : Points)
        Send({P.X - Picture::HandleReach, P.Y - Picture::HandleReach, P.X + Picture::HandleReach + 1,
              P.Y + Picture::HandleReach + 1});
    Boxes = Banded(Boxes);
    for (const TBox& Box : Boxes)
        wl_surface_damage_buffer(FSurface, Box.Left + Picture::PanelLeft, Box.Top + Picture::PanelTop,
                                 Box.Right - Box.Left, Box.Bottom - Box.Top);
}

} // namespace

int main()
{
    TFloor Floor;
    if (!Floor.Connect()) {
        std::fprintf(stderr, "wl_floor: no Wayland compositor with wl_shm, xdg-shell and a seat\n");
        return 1;
    }
    Floor.Run();
    return 0;
}
