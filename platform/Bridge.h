#pragma once
// Inside the layer only: how the controls meet the Qt widgets underneath them.

#include "platform/Controls.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

struct TDeviceContext
{
    QPainter* Painter = nullptr;
    int Width = 0;
    int Height = 0;
};

QColor ToQColor(TColor Color);
QFont ToQFont(const TFont& Font);
inline QString ToQString(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}
inline std::string ToStdString(const QString& Text)
{
    return Text.toStdString();
}

// Every widget under a control knows that control until the control lets go of it.
class TControlWidget
{
public:
    explicit TControlWidget(TControl* Control) : FControl(Control) {}
    virtual ~TControlWidget() = default;
    TControl* Control() const { return FControl; }
    void Detach() { FControl = nullptr; }

private:
    TControl* FControl;
};

// Hands toolkit events to the controls' protected operations.
class TControlBridge
{
public:
    static void PaintWindow(TWinControl* Control, HDC DC);
    static void MouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        Control->MouseDown(Button, Shift, X, Y);
    }
    static void MouseMove(TControl* Control, TShiftState Shift, int X, int Y)
    {
        Control->MouseMove(Shift, X, Y);
    }
    static void MouseUp(TControl* Control, TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        Control->MouseUp(Button, Shift, X, Y);
    }
    static void CaptureChanged(TControl* Control);
    static void Resized(TWinControl* Control) { Control->AlignControls(); }
    static void Activated(TWinControl* Control) { Control->Activated(); }
};

// The widget of a window control: forwards painting, the mouse and resizing to it.
class TWindowWidget : public QWidget, public TControlWidget
{
public:
    explicit TWindowWidget(TWinControl* Control, Qt::WindowFlags Flags = {});

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    TWinControl* WinControl() const { return static_cast<TWinControl*>(Control()); }
    void Press(QMouseEvent* Event, bool DoubleClick);
    void LoseMouse();

    bool FHoldsMouse = false;
};
