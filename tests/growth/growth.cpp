// How much resident memory the program gains over a long session: 100,000 drag moves and 10,000
// tension changes through the spin box, in the program's own window on Qt's offscreen platform. The
// first part of the session warms every cache up; only what is gained after it counts.
//
//   growth [--moves N] [--tension-changes N] [--limit-kb N]
//
// Exits 1 when the resident memory grew by the limit (1024 kB) or more.

#include "app/MainForm.h"
#include "curve/CurvePanel.h"
#include "curve/CurvePoints.h"
#include "platform/forms/Application.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

long ResidentKb()
{
    std::ifstream Statm("/proc/self/statm");
    long Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class TSession
{
public:
    TSession() : FPanel(Form1->MyPanel->Widget()), FBox(Form1->SpinEdit1->Widget()) {}

    // Drags of a thousand moves each, from the point's handle to spots spread over the panel and beyond.
    void Moves(long Count)
    {
        while (Count > 0) {
            const TPoint Point = CurvePoints[FNext % CurvePointCount];
            ++FNext;
            QTest::mousePress(FPanel, Qt::LeftButton, {}, QPoint(Point.X, Point.Y));
            const long Steps = std::min(Count, 1000L);
            for (long I = 0; I < Steps; ++I) {
                const TPoint Before = CurvePoints[(FNext - 1) % CurvePointCount];
                QTest::mouseMove(FPanel, NextSpot());
                const TPoint After = CurvePoints[(FNext - 1) % CurvePointCount];
                FPointMoves += After.X != Before.X || After.Y != Before.Y;
            }
            QTest::mouseRelease(FPanel, Qt::LeftButton, {}, NextSpot());
            Count -= Steps;
        }
    }

    // Up and down through the whole range, each change painted before the next.
    void TensionChanges(long Count)
    {
        for (long I = 0; I < Count; ++I) {
            const int Value = Form1->SpinEdit1->Value();
            if (Value >= Form1->SpinEdit1->MaxValue())
                FUp = false;
            else if (Value <= Form1->SpinEdit1->MinValue())
                FUp = true;
            QTest::keyClick(FBox, FUp ? Qt::Key_Up : Qt::Key_Down);
            QCoreApplication::processEvents();
            FTensionChanges += Form1->SpinEdit1->Value() != Value;
        }
    }

    // What the session really did, so that a session that did nothing cannot pass.
    long PointMoves() const { return FPointMoves; }
    long TensionChangesSeen() const { return FTensionChanges; }

private:
    QPoint NextSpot()
    {
        // A fixed walk, the same every run, now and then past the panel's edges.
        FSeed = FSeed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int X = int((FSeed >> 33) % 420) - 30;
        const int Y = int((FSeed >> 13) % 360) - 30;
        return {X, Y};
    }

    QWidget* FPanel;
    QWidget* FBox;
    uint64_t FSeed = 1;
    long FNext = 0;
    bool FUp = true;
    long FPointMoves = 0;
    long FTensionChanges = 0;
};

long Argument(int argc, char** argv, const char* Name, long Default)
{
    for (int I = 1; I + 1 < argc; ++I)
        if (std::strcmp(argv[I], Name) == 0)
            return std::strtol(argv[I + 1], nullptr, 10);
    return Default;
}

} // namespace

int main(int argc, char** argv)
{
    const long Moves = Argument(argc, argv, "--moves", 100000);
    const long TensionChanges = Argument(argc, argv, "--tension-changes", 10000);
    const long LimitKb = Argument(argc, argv, "--limit-kb", 1024);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TPlatform Platform(argc, argv);
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->Widget())) {
        std::printf("growth: the window did not show\n");
        return 1;
    }

    TSession Session;
    Session.Moves(Moves / 10);
    Session.TensionChanges(TensionChanges / 10);
    QCoreApplication::processEvents();
    const long Before = ResidentKb();
    Session.Moves(Moves);
    Session.TensionChanges(TensionChanges);
    QCoreApplication::processEvents();
    const long After = ResidentKb();

    // Nearly every step moves the point or changes the tension; a walk that repeats a spot does not.
    if (Session.PointMoves() < (Moves + Moves / 10) * 9 / 10 ||
        Session.TensionChangesSeen() < (TensionChanges + TensionChanges / 10) * 9 / 10) {
        std::printf("growth: the session did not drag or change the tension: %ld point moves, %ld tension "
                    "changes\n",
                    Session.PointMoves(), Session.TensionChangesSeen());
        return 1;
    }
    const long Grown = After - Before;
    std::printf("growth: %ld moves and %ld tension changes after a warm-up of a tenth as many: resident "
                "memory %ld kB before, %ld kB after, grown by %ld kB (limit %ld kB)\n",
                Moves, TensionChanges, Before, After, Grown, LimitKb);
    if (Grown >= LimitKb) {
        std::printf("growth: FAILED\n");
        return 1;
    }
    return 0;
}
