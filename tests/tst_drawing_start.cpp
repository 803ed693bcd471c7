// The drawing library refuses to create anything until it is started and after it is shut down. This
// suite starts no platform, so the library is down unless a case starts it.

#include "platform/drawing/DeviceContext.h"
#include "platform/drawing/DisplayList.h"
#include "platform/drawing/GdiPlus.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <functional>

namespace {

// A creating call, given somewhere to put the object: its status, whether it left an object there,
// and the object deleted again.
struct TCreated
{
    GpStatus Status;
    bool Made;
};

using TCreate = std::function<TCreated()>;

// Where a call is to put its object, filled beforehand with something that is not null, so that a
// failed call must be seen to clear it.
template <typename T> T* Unset()
{
    static char Marker;
    return reinterpret_cast<T*>(&Marker);
}

template <typename T, typename TDelete> TCreated Outcome(GpStatus Status, T* Object, TDelete Delete)
{
    if (Status == Ok && Object && Object != Unset<T>())
        Delete(Object);
    return {Status, Object != nullptr};
}

TCreated CreateGraphics()
{
    TDisplayList List(QSize(8, 8));
    TDeviceContext DC{.Width = 8, .Height = 8, .Recording = &List};
    GpGraphics* Graphics = Unset<GpGraphics>();
    const GpStatus Status = GdipCreateFromHDC(&DC, &Graphics);
    return Outcome(Status, Graphics, GdipDeleteGraphics);
}

TCreated CreatePen()
{
    GpPen* Pen = Unset<GpPen>();
    const GpStatus Status = GdipCreatePen1(0xFFFF0000, 5.0f, UnitWorld, &Pen);
    return Outcome(Status, Pen, GdipDeletePen);
}

TCreated CreateBrush()
{
    GpSolidFill* Brush = Unset<GpSolidFill>();
    const GpStatus Status = GdipCreateSolidFill(0xFF000000, &Brush);
    return Outcome(Status, Brush, [](GpSolidFill* Fill) { return GdipDeleteBrush(Fill); });
}

TCreated CreatePath()
{
    GpPath* Path = Unset<GpPath>();
    const GpStatus Status = GdipCreatePath(FillModeAlternate, &Path);
    return Outcome(Status, Path, GdipDeletePath);
}

} // namespace

Q_DECLARE_METATYPE(TCreate)

class TestDrawingStart : public QObject
{
    Q_OBJECT

private slots:
    void creatingCalls_data()
    {
        QTest::addColumn<TCreate>("create");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("shutdowns");
        QTest::addColumn<bool>("started");
        const std::pair<const char*, TCreate> Calls[] = {{"GdipCreateFromHDC", CreateGraphics},
                                                         {"GdipCreatePen1", CreatePen},
                                                         {"GdipCreateSolidFill", CreateBrush},
                                                         {"GdipCreatePath", CreatePath}};
        for (const auto& [Name, Create] : Calls) {
            QTest::addRow("%s, never started", Name) << Create << 0 << 0 << false;
            QTest::addRow("%s, started", Name) << Create << 1 << 0 << true;
            QTest::addRow("%s, started and shut down", Name) << Create << 1 << 1 << false;
            QTest::addRow("%s, started twice, shut down once", Name) << Create << 2 << 1 << true;
            QTest::addRow("%s, started twice, shut down twice", Name) << Create << 2 << 2 << false;
        }
    }

    void creatingCalls()
    {
        QFETCH(TCreate, create);
        QFETCH(int, starts);
        QFETCH(int, shutdowns);
        QFETCH(bool, started);
        const GdiplusStartupInput Input;
        std::vector<ULONG_PTR> Tokens(starts);
        for (ULONG_PTR& Token : Tokens)
            QCOMPARE(GdiplusStartup(&Token, &Input), Ok);
        for (int I = 0; I < shutdowns; ++I)
            GdiplusShutdown(Tokens[size_t(starts - 1 - I)]);

        const TCreated Created = create();
        for (int I = shutdowns; I < starts; ++I)
            GdiplusShutdown(Tokens[size_t(starts - 1 - I)]);

        QCOMPARE(Created.Status, started ? Ok : GdiplusNotInitialized);
        QCOMPARE(Created.Made, started);
    }
};

QTEST_APPLESS_MAIN(TestDrawingStart)
#include "tst_drawing_start.moc"
