#pragma once
// The plain types the program's classes are written in: points, rectangles, sets of flags,
// colours, messages and event handlers. Nothing here knows about the toolkit underneath.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

// A promise the program's state keeps where it is stated. Broken, it stops the program at once, in every
// build, rather than letting it go on into memory it does not own or a wrong picture.
#define VERIFY(Condition) ((Condition) ? void(0) : VerificationFailed(#Condition, __FILE__, __LINE__))

[[noreturn]] inline void VerificationFailed(const char* Condition, const char* File, int Line)
{
    std::fprintf(stderr, "%s:%d: VERIFY(%s) failed\n", File, Line, Condition);
    std::abort();
}

// A 64-bit result brought into the 32-bit range, so that edges and sizes near the limits stay defined.
constexpr int32_t Saturated(int64_t Value)
{
    return Value < INT32_MIN ? INT32_MIN : Value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(Value);
}

struct TPoint
{
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Edges form: a position is inside when Left <= X < Right and Top <= Y < Bottom.
struct TRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Saturated(int64_t{Right} - Left); }
    int32_t Height() const { return Saturated(int64_t{Bottom} - Top); }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Inner's edges lie on or within Outer's, for boxes of any coordinates with Left, Top, Right and Bottom.
template <typename TBox> constexpr bool Encloses(const TBox& Outer, const TBox& Inner)
{
    return Outer.Left <= Inner.Left && Inner.Right <= Outer.Right && Outer.Top <= Inner.Top &&
           Inner.Bottom <= Outer.Bottom;
}

inline bool PtInRect(const TRect& Rect, TPoint P)
{
    return Rect.Left <= P.X && P.X < Rect.Right && Rect.Top <= P.Y && P.Y < Rect.Bottom;
}

// A small set of enumerators, as the controls' flag properties take them.
template <typename E> class TSet
{
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> Items)
    {
        for (E Item : Items)
            FBits |= Bit(Item);
    }
    constexpr bool Contains(E Item) const { return (FBits & Bit(Item)) != 0; }
    constexpr TSet& operator<<(E Item)
    {
        FBits |= Bit(Item);
        return *this;
    }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr uint32_t Bit(E Item) { return uint32_t{1} << static_cast<unsigned>(Item); }
    uint32_t FBits = 0;
};

// The keys and buttons held with a mouse event. The program reads none of them, so none is passed on.
enum TShiftStateItem
{
};
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton
{
    mbLeft,
    mbRight,
    mbMiddle
};

enum TAnchorKind
{
    akLeft,
    akTop,
    akRight,
    akBottom
};
using TAnchors = TSet<TAnchorKind>;

enum TBorderIcon
{
    biSystemMenu,
    biMinimize,
    biMaximize
};
using TBorderIcons = TSet<TBorderIcon>;

// Where a form opens: where the windowing system puts it, or, for the main window, centred on the screen.
enum TPosition
{
    poDefaultPosOnly,
    poMainFormCenter
};

enum TFontStyle
{
    fsBold,
    fsItalic,
    fsUnderline,
    fsStrikeOut
};
using TFontStyles = TSet<TFontStyle>;

using TFontCharset = uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;

// 0x00BBGGRR, or a system colour: the high byte set and the colour's index in the low byte.
using TColor = uint32_t;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr TColor clBtnHighlight = 0xFF000014;

class TObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A device context: the surface a control paints on during one paint.
struct TDeviceContext;
using HDC = TDeviceContext*;

// A window of the program, as the operating-system calls take it.
class TWinControl;
using HWND = TWinControl*;

// A message carries what its handlers read of it. Each handler is called for its own message alone, so
// none reads which message it is; and no handler's answer changes what happens next, so none gives one.
struct TMessage
{
};

struct TWMEraseBkgnd
{
    HDC DC = nullptr;
};
