#include "XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

TXvfb::TXvfb(int Width, int Height)
{
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return;
    const std::string Screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
    // -br: a black root, so that nothing on it looks like the program's white, red or grey. The server
    // writes its display's number to the pipe, and nothing to the benchmark's log.
    FServer =
        TProcess({"Xvfb", "-displayfd", "3", "-screen", "0", Screen, "-br", "-nolisten", "tcp", "-noreset"},
                 CurrentEnvironment(), "/dev/null", Pipe[1]);
    close(Pipe[1]);
    std::string Number;
    pollfd Wait{Pipe[0], POLLIN, 0};
    char C;
    while (FServer.Pid() > 0 && poll(&Wait, 1, 10000) > 0 && read(Pipe[0], &C, 1) == 1 && C != '\n')
        Number += C;
    close(Pipe[0]);
    if (!Number.empty())
        FDisplay = ":" + Number;
}

TEnvironment QtOnDisplay(const std::string& Display, const std::string& RuntimeDir)
{
    TEnvironment Result = CurrentEnvironment();
    Result.erase("WAYLAND_DISPLAY");
    Result["DISPLAY"] = Display;
    Result["QT_QPA_PLATFORM"] = "xcb";
    Result["XDG_RUNTIME_DIR"] = RuntimeDir;
    return Result;
}
