/*
 * Starts child processes by fork and exec, ends them, and reads their processor time and memory
 * from /proc; it also supplies the monotonic clock. A TProcess owns one pid, with -1 for none, and
 * a move hands that pid over so that just one object stops the process. Whatever needs memory
 * allocated is prepared before the fork, and the child then goes straight on to exec.
 */
#include "Process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

double MonotonicNow()
{
    timespec T;
    clock_gettime(CLOCK_MONOTONIC, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

void SleepSeconds(double Seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
}

TStalls ClockStalls()
{
    TStalls Result;
    // Spins for one second and looks at the gap between neighbouring readings: 0.0100 followed by
    // 0.0135 is a gap of 3.5 ms and counts as one stall.
    for (double Last = MonotonicNow(), End = Last + 1; Last < End;) {
        const double Time = MonotonicNow();
        Result.Count += Time - Last > 0.001;
        Result.Longest = std::max(Result.Longest, Time - Last);
        Last = Time;
    }
    return Result;
}

TEnvironment CurrentEnvironment()
{
    TEnvironment Result;
    for (char** E = environ; *E; ++E) {
        // Splits at the first '=', so a value may itself contain that character.
        const char* Equals = std::strchr(*E, '=');
        if (Equals)
            Result[std::string(*E, size_t(Equals - *E))] = Equals + 1;
    }
    return Result;
}

namespace {

std::vector<char*> NullTerminated(const std::vector<std::string>& Strings)
{
    // The result borrows the strings' memory: they must outlive it unchanged. The closing null is
    // how exec finds the end.
    std::vector<char*> Result;
    for (const std::string& S : Strings)
        Result.push_back(const_cast<char*>(S.c_str()));
    Result.push_back(nullptr);
    return Result;
}

// In the child, between fork and exec: only what is safe there. The child goes when the benchmark goes.
[[noreturn]] void ExecChild(pid_t Parent, const std::vector<char*>& Argv, const std::vector<char*>& Envp,
                            int LogFd, int HandedOn)
{
    // The signal covers only a parent that dies after this call. One that died before it shows as
    // a changed parent pid, and the child then leaves by itself.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Parent)
        _exit(127);
    if (LogFd >= 0) {
        // Copied before descriptor 3 is filled, because LogFd may itself be 3 and would be
        // replaced there. The copies made by dup2 stay open across exec.
        dup2(LogFd, 1);
        dup2(LogFd, 2);
    }
    // Already descriptor 3, it only needs to outlive the exec.
    if (HandedOn == 3)
        fcntl(3, F_SETFD, 0);
    else if (HandedOn >= 0)
        dup2(HandedOn, 3);
    // Nor does it hold on to the benchmark's own connections.
    close_range(HandedOn >= 0 ? 4 : 3, ~0U, 0);
    // Returns only on failure. The lookup uses the PATH of the calling process, not the one in
    // Envp.
    execvpe(Argv[0], Argv.data(), Envp.data());
    _exit(127);
}

// Waits a few seconds at the most for a process that was asked to end.
bool GoneSoon(pid_t Pid)
{
    // 300 rounds of 10 ms make about 3 seconds. A successful waitpid also reaps the child.
    for (int I = 0; I < 300; ++I) {
        if (waitpid(Pid, nullptr, WNOHANG) == Pid)
            return true;
        SleepSeconds(0.01);
    }
    return false;
}

} // namespace

TProcess::TProcess(const std::vector<std::string>& Arguments, const TEnvironment& Environment,
                   const std::string& Log, int HandedOn)
{
    std::vector<std::string> Lines;
    for (const auto& [Name, Value] : Environment)
        Lines.push_back(Name + "=" + Value);
    // Both arrays point into Arguments and Lines, which live until the constructor ends.
    const std::vector<char*> Argv = NullTerminated(Arguments), Envp = NullTerminated(Lines);
    const int LogFd = Log.empty() ? -1 : open(Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Taken before the fork, so that the child can compare it with its getppid.
    const pid_t Parent = getpid();
    FPid = fork();
    if (FPid == 0)
        ExecChild(Parent, Argv, Envp, LogFd, HandedOn);
    if (LogFd >= 0)
        close(LogFd);
}

TProcess::TProcess(TProcess&& Other) noexcept : FPid(Other.FPid)
{
    Other.FPid = -1;
}

TProcess& TProcess::operator=(TProcess&& Other) noexcept
{
    if (this != &Other) {
        // The process held so far has to end first, or its pid would be lost on the next line.
        Stop();
        FPid = Other.FPid;
        Other.FPid = -1;
    }
    return *this;
}

bool TProcess::Running()
{
    return FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0;
}

void TProcess::Stop()
{
    if (FPid <= 0)
        return;
    kill(FPid, SIGTERM);
    if (!GoneSoon(FPid)) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
    FPid = -1;
}

double TProcess::ProcessorSeconds() const
{
    return ProcessorSecondsOf(FPid);
}

long TProcess::ResidentKilobytes() const
{
    std::ifstream Status("/proc/" + std::to_string(FPid) + "/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::atol(Line.c_str() + 6);
    return 0;
}

double ProcessorSecondsOf(pid_t Pid)
{
    if (Pid <= 0)
        return NAN;
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    std::getline(Stat, Line);
    // The command's name may hold spaces and parentheses: the fields count from the last ')'.
    const size_t Close = Line.rfind(')');
    if (Close == std::string::npos)
        return NAN;
    // Skips the parenthesis and the blank after it: "7 (a b) S 1" leaves "S 1", whose first word
    // is field 3.
    std::istringstream Fields(Line.substr(Close + 2));
    std::string Field;
    double Ticks = 0;
    // From the state (field 3) on; utime and stime are fields 14 and 15.
    for (int Index = 3; Index <= 15 && (Fields >> Field); ++Index)
        if (Index == 14 || Index == 15)
            Ticks += std::stod(Field);
    // The kernel counts in clock ticks: 250 ticks at 100 a second are 2.5 seconds.
    return Ticks / double(sysconf(_SC_CLK_TCK));
}
