#include "XSession.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepFor(double Seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
}

namespace {

// The child goes when the benchmark goes, however the benchmark ends: a stray server or program would
// only weigh on the next run. RedirectFd, when not -1, becomes the child's descriptor 3.
pid_t Spawn(const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment,
            int RedirectFd = -1)
{
    std::vector<char*> Argv, Envp;
    for (const std::string& A : Arguments)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    for (const std::string& E : Environment)
        Envp.push_back(const_cast<char*>(E.c_str()));
    Envp.push_back(nullptr);
    const pid_t Parent = getpid();
    const pid_t Pid = fork();
    if (Pid != 0)
        return Pid;
    // Only what is safe between fork and exec from here on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Parent)
        _exit(127);
    if (RedirectFd >= 0) {
        dup2(RedirectFd, 3);
        const int Null = open("/dev/null", O_WRONLY);
        dup2(Null, 2);
    }
    // Nor does it hold on to the benchmark's own X connections.
    close_range(RedirectFd >= 0 ? 4 : 3, ~0U, 0);
    execvpe(Argv[0], Argv.data(), Envp.data());
    _exit(127);
}

std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> Result;
    for (char** E = environ; *E; ++E)
        Result.emplace_back(*E);
    return Result;
}

// SIGTERM, then SIGKILL if it has not gone within a few seconds.
void StopProcess(pid_t Pid)
{
    if (Pid <= 0)
        return;
    kill(Pid, SIGTERM);
    for (int I = 0; I < 300; ++I) {
        if (waitpid(Pid, nullptr, WNOHANG) == Pid)
            return;
        SleepFor(0.01);
    }
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
}

} // namespace

TXvfb::TXvfb(int Width, int Height)
{
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return;
    const std::string Screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
    // -br: a black root, so that nothing on it looks like the program's white, red or grey.
    FPid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", Screen, "-br", "-nolisten", "tcp", "-noreset"},
                 CurrentEnvironment(), Pipe[1]);
    close(Pipe[1]);
    std::string Number;
    pollfd Wait{Pipe[0], POLLIN, 0};
    char C;
    while (FPid > 0 && poll(&Wait, 1, 10000) > 0 && read(Pipe[0], &C, 1) == 1 && C != '\n')
        Number += C;
    close(Pipe[0]);
    if (!Number.empty())
        FDisplay = ":" + Number;
}

TXvfb::~TXvfb()
{
    StopProcess(FPid);
}

TChild::TChild(const std::string& Path, const std::map<std::string, std::string>& Environment)
{
    std::vector<std::string> Env;
    for (const auto& [Name, Value] : Environment)
        Env.push_back(Name + "=" + Value);
    FPid = Spawn({Path}, Env);
}

bool TChild::Running()
{
    return FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0;
}

void TChild::Stop()
{
    StopProcess(FPid);
    FPid = -1;
}

long TChild::ResidentKilobytes() const
{
    std::ifstream Status("/proc/" + std::to_string(FPid) + "/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::atol(Line.c_str() + 6);
    return 0;
}

std::map<std::string, std::string> QtOnDisplay(const std::string& Display, const std::string& RuntimeDir)
{
    std::map<std::string, std::string> Result;
    for (const std::string& E : CurrentEnvironment()) {
        const size_t Equals = E.find('=');
        if (Equals != std::string::npos)
            Result[E.substr(0, Equals)] = E.substr(Equals + 1);
    }
    Result.erase("WAYLAND_DISPLAY");
    Result["DISPLAY"] = Display;
    Result["QT_QPA_PLATFORM"] = "xcb";
    Result["XDG_RUNTIME_DIR"] = RuntimeDir;
    return Result;
}

TConnection::TConnection(const std::string& Display)
{
    int ScreenNumber = 0;
    Connection = xcb_connect(Display.c_str(), &ScreenNumber);
    if (xcb_connection_has_error(Connection))
        return;
    xcb_screen_iterator_t It = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int I = 0; I < ScreenNumber; ++I)
        xcb_screen_next(&It);
    Screen = It.data;
}

TConnection::~TConnection()
{
    if (Connection)
        xcb_disconnect(Connection);
}

namespace {

xcb_atom_t Atom(TConnection& X, const char* Name)
{
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
        X.Connection, xcb_intern_atom(X.Connection, 0, uint16_t(strlen(Name)), Name), nullptr);
    const xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(Reply);
    return Result;
}

bool OwnedBy(TConnection& X, xcb_window_t Window, xcb_atom_t PidAtom, pid_t Pid)
{
    xcb_get_property_reply_t* Reply = xcb_get_property_reply(
        X.Connection, xcb_get_property(X.Connection, 0, Window, PidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool Owned = Reply && xcb_get_property_value_length(Reply) == 4 &&
                       *static_cast<uint32_t*>(xcb_get_property_value(Reply)) == uint32_t(Pid);
    free(Reply);
    return Owned;
}

bool Viewable(TConnection& X, xcb_window_t Window)
{
    xcb_get_window_attributes_reply_t* Reply = xcb_get_window_attributes_reply(
        X.Connection, xcb_get_window_attributes(X.Connection, Window), nullptr);
    const bool Result = Reply && Reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(Reply);
    return Result;
}

} // namespace

xcb_window_t FindWindowOf(TConnection& X, pid_t Pid)
{
    const xcb_atom_t PidAtom = Atom(X, "_NET_WM_PID");
    xcb_query_tree_reply_t* Tree =
        xcb_query_tree_reply(X.Connection, xcb_query_tree(X.Connection, X.Root()), nullptr);
    if (!Tree)
        return 0;
    xcb_window_t Found = 0;
    const xcb_window_t* Children = xcb_query_tree_children(Tree);
    for (int I = 0; I < xcb_query_tree_children_length(Tree) && !Found; ++I)
        if (OwnedBy(X, Children[I], PidAtom, Pid) && Viewable(X, Children[I]))
            Found = Children[I];
    free(Tree);
    return Found;
}

TGeometry GeometryOf(TConnection& X, xcb_window_t Window)
{
    TGeometry Result;
    xcb_get_geometry_reply_t* Size =
        xcb_get_geometry_reply(X.Connection, xcb_get_geometry(X.Connection, Window), nullptr);
    xcb_translate_coordinates_reply_t* Origin = xcb_translate_coordinates_reply(
        X.Connection, xcb_translate_coordinates(X.Connection, Window, X.Root(), 0, 0), nullptr);
    if (Size && Origin)
        Result = {Origin->dst_x, Origin->dst_y, Size->width, Size->height};
    free(Size);
    free(Origin);
    return Result;
}

std::vector<uint32_t> ScreenPixels(TConnection& X, int Left, int Top, int Width, int Height)
{
    xcb_get_image_reply_t* Reply =
        xcb_get_image_reply(X.Connection,
                            xcb_get_image(X.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, X.Root(), int16_t(Left),
                                          int16_t(Top), uint16_t(Width), uint16_t(Height), ~0u),
                            nullptr);
    std::vector<uint32_t> Pixels;
    if (Reply && xcb_get_image_data_length(Reply) == Width * Height * 4) {
        const uint32_t* Data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(Reply));
        Pixels.reserve(size_t(Width) * size_t(Height));
        for (int I = 0; I < Width * Height; ++I)
            Pixels.push_back(Data[I] & 0xFFFFFF);
    }
    free(Reply);
    return Pixels;
}
