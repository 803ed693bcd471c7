// The curve panel in a window on the offscreen platform, fed any sequence of presses and releases of
// any button at any position, moves, resizes of the panel and of its window, window moves, tension
// writes, paints, hiding and showing, losing the window's activation, and the panel going mid-drag.
// The pointer calls are recorded instead of carried out, and answer as the input says.
//
// Input: a flag byte (odd: the four points follow as X, Y pairs of signed 32-bit integers, else the
// start shape), then events, each an operation byte and its arguments.
//
// Throughout:
// - each handler call moves FPointNumber and FMoveFlag as the panel's state table says: a left press
//   grabs the first point whose hit rectangle holds it, or sets -1 and leaves the flag; other presses
//   change nothing; a release of any button, or the mouse going elsewhere, clears the flag;
// - a point moves only in a move while it is held, to the pointer's position kept inside the panel as
//   the panel is at that moment; nothing else moves a point;
// - every confinement to a rectangle is lifted before the next one, and none is left while the panel
//   is idle;
// - a paint holds only the white field, the red curve and the black handles.

#include "QtFuzzMain.h"
#include "RecordingPointer.h"
#include "curve/CurvePanel.h"
#include "curve/CurvePoints.h"
#include "platform/forms/Application.h"
#include "tests/CurveStart.h"
#include "tests/Picture.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void Fail(const QString& What)
{
    std::fprintf(stderr, "==ERROR: %s\n", qPrintable(What));
    std::abort();
}

QString Describe(const TPoint& P)
{
    return QString("(%1, %2)").arg(P.X).arg(P.Y);
}

// Left edge inside, right edge outside; near the 32-bit limits the edges stop at them.
bool InHitRectangle(TPoint Point, int32_t GrabSize, int64_t X, int64_t Y)
{
    const int64_t Reach = int64_t{GrabSize} + 1;
    auto Edge = [](int64_t E) { return std::clamp<int64_t>(E, INT32_MIN, INT32_MAX); };
    return Edge(Point.X - Reach) <= X && X < Edge(Point.X + Reach) && Edge(Point.Y - Reach) <= Y &&
           Y < Edge(Point.Y + Reach);
}

// Qt's mouse buttons, one bit each; the first three are the ones the panel knows.
Qt::MouseButton ButtonOf(uint8_t Byte)
{
    return static_cast<Qt::MouseButton>(1u << (Byte % 27));
}

class TPanelFuzzer;

// The program's panel, watched at each of its mouse handlers.
class TWatchedPanel : public TMyPanel
{
public:
    TWatchedPanel(TComponent* AOwner, TPanelFuzzer& Fuzzer) : TMyPanel(AOwner), FFuzzer(Fuzzer) {}

    int32_t PointNumber() const { return FPointNumber; }
    bool MoveFlag() const { return FMoveFlag; }
    int32_t GrabSize() const { return FGrabSize; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMCaptureChanged(TMessage& Message) override;

private:
    TPanelFuzzer& FFuzzer;
};

class TPanelFuzzer
{
public:
    TPanelFuzzer()
    {
        TFormDefinition Definition;
        Definition.ClientWidth = 364;
        Definition.ClientHeight = 337;
        Definition.DoubleBuffered = true;
        Host = std::make_unique<TForm>(nullptr, Definition);
        Host->Show();
        QCoreApplication::processEvents();
    }

    void Run(TFuzzInput& Input)
    {
        Reset(Input);
        while (!Input.AtEnd() && Events++ < MaxEvents && PaintedPixels < MaxPaintedPixels)
            Operate(Input);
        DestroyPanel();
    }

    // The handlers' checks, called by the watched panel.
    void Pressed(TMouseButton Button, int X, int Y, int32_t NumberBefore, bool FlagBefore)
    {
        int32_t Number = NumberBefore;
        bool Flag = FlagBefore;
        if (Button == mbLeft) {
            Number = -1;
            for (int32_t I = 0; I < CurvePointCount; ++I)
                if (InHitRectangle(Expected[I], Panel->GrabSize(), X, Y)) {
                    Number = I;
                    Flag = true;
                    break;
                }
        }
        CheckState(QString("press of button %1 at (%2, %3)").arg(int(Button)).arg(X).arg(Y), Number, Flag);
    }

    void Moved(int X, int Y, int32_t NumberBefore, bool FlagBefore)
    {
        if (FlagBefore && NumberBefore != -1)
            Expected[NumberBefore] = {std::clamp(X, 0, std::max(Panel->ClientWidth() - 1, 0)),
                                      std::clamp(Y, 0, std::max(Panel->ClientHeight() - 1, 0))};
        CheckState(QString("move to (%1, %2)").arg(X).arg(Y), NumberBefore, FlagBefore);
    }

    void Ended(const QString& What, int32_t NumberBefore) { CheckState(What, NumberBefore, false); }

    // What one input may do, so that each stays well inside its budget of time. A paint costs most, in
    // proportion to the pixels it covers, and every move of a held point paints.
    static constexpr int MaxEvents = 48;
    static constexpr int MaxSide = 512;
    static constexpr int64_t MaxPaintedPixels = 600'000;
    static constexpr int64_t PaintOverheadPixels = 10'000;
    int64_t PaintedPixels = 0;

private:
    std::unique_ptr<TForm> Host;
    TWatchedPanel* Panel = nullptr;
    TPoint Expected[CurvePointCount];
    Qt::MouseButtons Held;
    size_t ClipsSeen = 0;
    bool Confined = false;
    int Events = 0;
    QString Event;

    void Reset(TFuzzInput& Input)
    {
        Events = 0;
        PaintedPixels = 0;
        Held = {};
        RecordingPointer::Clips().clear();
        RecordingPointer::SetConfines(true);
        ClipsSeen = 0;
        Confined = false;
        Host->SetBounds(0, 0, 0, 0);
        Host->SetClientWidth(364);
        Host->SetClientHeight(337);
        Host->Show();
        ResetCurvePoints();
        if (Input.Byte() & 1)
            for (TPoint& P : CurvePoints)
                P = {Input.Int32(), Input.Int32()};
        std::copy(std::begin(CurvePoints), std::end(CurvePoints), Expected);
        CreatePanel();
    }

    void CreatePanel()
    {
        Panel = new TWatchedPanel(Host.get(), *this);
        Panel->SetParent(Host.get());
        Panel->SetBounds(5, 35, Host->ClientWidth() - 10, Host->ClientHeight() - 45);
        Panel->SetAnchors({akLeft, akTop, akRight, akBottom});
    }

    // Ending a confinement whose control goes is the pointer target's part, and the recording stand-in
    // has none: from here the panel's own calls are all there is to check.
    void DestroyPanel()
    {
        delete Panel;
        Panel = nullptr;
        CheckClips("the panel went");
        Confined = false;
    }

    int Side(TFuzzInput& Input) { return Input.Take<uint16_t>() % (MaxSide + 1); }

    void Mouse(QEvent::Type Type, Qt::MouseButton Button, int X, int Y)
    {
        const QPointF Local(X, Y);
        const QPointF Global = Panel->Widget()->mapToGlobal(Local);
        QMouseEvent Event(Type, Local, Global, Button, Held, Qt::NoModifier);
        QCoreApplication::sendEvent(Panel->Widget(), &Event);
    }

    void Operate(TFuzzInput& Input)
    {
        switch (Input.Byte() % 13) {
        case 0:
        case 1: {
            // A press of a button that is up: a mouse presses no button twice.
            const Qt::MouseButton Button = ButtonOf(Input.Byte());
            const int X = Input.Int32(), Y = Input.Int32();
            const bool Double = Input.Byte() & 1;
            Event = QString("%1 of button %2 at (%3, %4)")
                        .arg(Double ? "double-click" : "press")
                        .arg(uint(Button), 0, 16)
                        .arg(X)
                        .arg(Y);
            if (Held & Button)
                return;
            Held |= Button;
            Mouse(Double ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, Button, X, Y);
            break;
        }
        case 2:
        case 3: {
            const Qt::MouseButton Button = ButtonOf(Input.Byte());
            const int X = Input.Int32(), Y = Input.Int32();
            Event = QString("release of button %1 at (%2, %3)").arg(uint(Button), 0, 16).arg(X).arg(Y);
            Held &= ~Button;
            Mouse(QEvent::MouseButtonRelease, Button, X, Y);
            break;
        }
        case 4:
        case 5:
        case 6: {
            const int X = Input.Int32(), Y = Input.Int32();
            Event = QString("move to (%1, %2)").arg(X).arg(Y);
            Mouse(QEvent::MouseMove, Qt::NoButton, X, Y);
            break;
        }
        case 7: {
            const int Width = Side(Input), Height = Side(Input);
            const bool Window = Input.Byte() & 1;
            Event = QString("%1 resized to %2 × %3").arg(Window ? "window" : "panel").arg(Width).arg(Height);
            if (Window) {
                Host->SetClientWidth(Width);
                Host->SetClientHeight(Height);
            } else {
                Panel->SetBounds(Panel->Left(), Panel->Top(), Width, Height);
            }
            break;
        }
        case 8: {
            const int Left = Input.Take<int16_t>(), Top = Input.Take<int16_t>();
            Event = QString("window moved to (%1, %2)").arg(Left).arg(Top);
            Host->SetBounds(Left, Top, Host->Width(), Host->Height());
            break;
        }
        case 9: {
            const float Tension = Input.FloatBits();
            Event = QString("tension %1").arg(double(Tension), 0, 'g', 9);
            Panel->SetCurveTension(Tension);
            break;
        }
        case 10:
            Event = "paint";
            QCoreApplication::processEvents();
            CheckPicture();
            break;
        case 11:
            switch (Input.Byte() % 4) {
            case 0:
                Event = Host->Visible() ? "window hidden" : "window shown";
                Host->SetVisible(!Host->Visible());
                break;
            case 1: {
                Event = "window deactivated";
                QEvent Deactivate(QEvent::WindowDeactivate);
                QCoreApplication::sendEvent(Panel->Widget(), &Deactivate);
                break;
            }
            case 2:
                Event = "panel destroyed and made anew";
                DestroyPanel();
                std::copy(std::begin(CurvePoints), std::end(CurvePoints), Expected);
                CreatePanel();
                break;
            case 3: {
                const bool Confines = Input.Byte() & 1;
                Event = Confines ? "confinement works" : "confinement fails";
                RecordingPointer::SetConfines(Confines);
                break;
            }
            }
            break;
        case 12:
            Event = "the loop runs idle";
            QCoreApplication::processEvents();
            break;
        }
        CheckPoints();
        CheckClips(Event);
        if (!Panel->MoveFlag() && Confined)
            Fail("after " + Event + ": the panel is idle and the pointer still confined");
    }

    void CheckState(const QString& Handler, int32_t Number, bool Flag) const
    {
        if (Panel->PointNumber() != Number || Panel->MoveFlag() != Flag)
            Fail(QString("in %1 during %2: FPointNumber %3, FMoveFlag %4; the table says %5, %6")
                     .arg(Handler, Event)
                     .arg(Panel->PointNumber())
                     .arg(Panel->MoveFlag())
                     .arg(Number)
                     .arg(Flag));
    }

    void CheckPoints() const
    {
        for (int I = 0; I < CurvePointCount; ++I)
            if (CurvePoints[I] != Expected[I])
                Fail(QString("after %1: point %2 at %3, expected at %4; panel %5 × %6")
                         .arg(Event)
                         .arg(I)
                         .arg(Describe(CurvePoints[I]), Describe(Expected[I]))
                         .arg(Panel ? Panel->ClientWidth() : -1)
                         .arg(Panel ? Panel->ClientHeight() : -1));
    }

    void CheckClips(const QString& After)
    {
        const auto& Clips = RecordingPointer::Clips();
        for (; ClipsSeen < Clips.size(); ++ClipsSeen) {
            if (Clips[ClipsSeen] && Confined)
                Fail("after " + After + ": a second confinement before the first was lifted");
            Confined = Clips[ClipsSeen].has_value();
        }
    }

    // The harness's own loop over every pixel, left uninstrumented: it checks, and is not checked.
    __attribute__((no_sanitize("coverage", "address", "undefined"))) void CheckPicture() const
    {
        const QImage Image = Panel->Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int Y = 0; Y < Image.height(); ++Y) {
            const auto* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
            for (int X = 0; X < Image.width(); ++X)
                if (Line[X] != Picture::White && Line[X] != Picture::Red && Line[X] != Picture::Black)
                    Fail(QString("after %1: colour %2 at (%3, %4)")
                             .arg(Event)
                             .arg(Line[X], 8, 16)
                             .arg(X)
                             .arg(Y));
        }
    }
};

void TWatchedPanel::Paint()
{
    FFuzzer.PaintedPixels += int64_t{ClientWidth()} * ClientHeight() + TPanelFuzzer::PaintOverheadPixels;
    TMyPanel::Paint();
}

void TWatchedPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const int32_t Number = PointNumber();
    const bool Flag = MoveFlag();
    TMyPanel::MouseDown(Button, Shift, X, Y);
    FFuzzer.Pressed(Button, X, Y, Number, Flag);
}

void TWatchedPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    const int32_t Number = PointNumber();
    const bool Flag = MoveFlag();
    TMyPanel::MouseMove(Shift, X, Y);
    FFuzzer.Moved(X, Y, Number, Flag);
}

void TWatchedPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const int32_t Number = PointNumber();
    TMyPanel::MouseUp(Button, Shift, X, Y);
    FFuzzer.Ended(QString("release of button %1 at (%2, %3)").arg(int(Button)).arg(X).arg(Y), Number);
}

void TWatchedPanel::WMCaptureChanged(TMessage& Message)
{
    const int32_t Number = PointNumber();
    TMyPanel::WMCaptureChanged(Message);
    FFuzzer.Ended("the mouse going elsewhere", Number);
}

} // namespace

CLOSED_CURVE_QT_FUZZ_MAIN(TPanelFuzzer, "fuzz_panel_events")
