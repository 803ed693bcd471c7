#include "XSession.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
